#pragma once
// A title with an optional subtitle on the same baseline, 12 points apart, texts at the left
// of the full width. Owned by its Qt parent; main thread.

#include <QWidget>
#include <optional>

namespace zavovoz {

class SheetLabel;

class SheetSectionHeader : public QWidget {
    Q_OBJECT
public:
    SheetSectionHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);

    SheetLabel* titleLabel() const { return m_title; }
    SheetLabel* subtitleLabel() const { return m_subtitle; }

private:
    SheetLabel* m_title;
    SheetLabel* m_subtitle = nullptr;
};

} // namespace zavovoz
