#pragma once
// A card that sums up what is being edited: the step cards' icon tile, a title and a detail
// that wraps, on the kit's panel surface. Owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class SheetIconTile;
class SheetLabel;
class SheetPanelChrome;

class AutomationDialogSummaryCard : public QWidget {
    Q_OBJECT
public:
    AutomationDialogSummaryCard(
        const QString& systemImage, const QString& title, const QString& detail, QWidget* parent = nullptr);

    SheetLabel* titleLabel() const { return m_title; }
    SheetLabel* detailLabel() const { return m_detail; }
    SheetIconTile* iconTile() const { return m_tile; }
    SheetPanelChrome* panel() const { return m_panel; }

private:
    SheetLabel* m_title;
    SheetLabel* m_detail;
    SheetIconTile* m_tile = nullptr;
    SheetPanelChrome* m_panel = nullptr;
};

} // namespace zavovoz
