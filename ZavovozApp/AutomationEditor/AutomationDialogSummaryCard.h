#pragma once
// A card that sums up what is being edited: an icon tile, a title and a one-line detail on the
// kit's secondary surface. Owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class SheetLabel;

class AutomationDialogSummaryCard : public QWidget {
    Q_OBJECT
public:
    AutomationDialogSummaryCard(
        const QString& systemImage, const QString& title, const QString& detail, QWidget* parent = nullptr);

    SheetLabel* titleLabel() const { return m_title; }
    SheetLabel* detailLabel() const { return m_detail; }

private:
    SheetLabel* m_title;
    SheetLabel* m_detail;
};

} // namespace zavovoz
