#pragma once
// A two-line problem block of the sign-in panel: a title over a detail, both wrapping.
// Owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class ZavovozCloudInlineMessage : public QWidget {
    Q_OBJECT
public:
    ZavovozCloudInlineMessage(const QString& title, const QString& detail, QWidget* parent = nullptr);
};

} // namespace zavovoz
