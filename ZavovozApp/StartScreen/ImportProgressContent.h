#pragma once
// A running import as text: a spinner beside the progress's title and wrapping message (the
// detail is not shown), read by assistive technology as "title, message".
// Owned by its Qt parent; main thread.

#include "Store/Models/GridSessionValues.h"

#include <QWidget>

namespace zavovoz {

class SheetLabel;

class ImportProgressContent : public QWidget {
    Q_OBJECT
public:
    explicit ImportProgressContent(const ProjectImportProgress& progress, QWidget* parent = nullptr);

    void setProgress(const ProjectImportProgress& progress);
    SheetLabel* titleLabel() const { return m_title; }
    SheetLabel* messageLabel() const { return m_message; }

private:
    SheetLabel* m_title;
    SheetLabel* m_message;
};

} // namespace zavovoz
