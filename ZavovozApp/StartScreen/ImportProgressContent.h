#pragma once
// A running import as text: a spinner beside the progress's title and wrapping message (the
// detail is not shown), read by assistive technology as "title, message". A file import's
// progress, which knows its share done, also shows a determinate bar and the records read or
// written under the message. Owned by its Qt parent; main thread.

#include "Store/Models/GridSessionValues.h"

#include <QWidget>

class QVBoxLayout;

namespace zavovoz {

class SheetLabel;
class SheetProgressBar;

class ImportProgressContent : public QWidget {
    Q_OBJECT
public:
    explicit ImportProgressContent(const ProjectImportProgress& progress, QWidget* parent = nullptr);

    void setProgress(const ProjectImportProgress& progress);
    SheetLabel* titleLabel() const { return m_title; }
    SheetLabel* messageLabel() const { return m_message; }
    // Made on the first progress with a share and shown only while it has one; null before.
    SheetProgressBar* bar() const { return m_bar; }
    SheetLabel* countsLabel() const { return m_counts; }

    // "12,288 records read" while reading; "40,000 of 100,000 records written" once the
    // number of records is known.
    static QString countsText(const ProjectImportProgress& progress);

private:
    SheetLabel* m_title;
    SheetLabel* m_message;
    QVBoxLayout* m_texts = nullptr;
    SheetProgressBar* m_bar = nullptr;
    SheetLabel* m_counts = nullptr;
};

} // namespace zavovoz
