#pragma once
// The 40-point bar above the active table's view: the add-view chip, the tabs of the table's
// views (one while compact, else two, the active view always among them) with "More" for the
// rest, then the search and the field-visibility, filter and sort chips with their summaries.
// Each chip opens its popover below it; one popover shows at a time. A tab's menu renames the
// view through a dialog and deletes it at once. While on screen the bar answers
// the window's Find request by opening its search. Reads the store on every change and
// changes the project only through its view operations and the window's navigation.
// Owned by the tables detail column; the store outlives it; main thread.

#include "Model/SheetViewType.h"
#include "Workspace/ViewBar/ViewBarChips.h"
#include "Workspace/ViewBar/ViewBarRules.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QDialog;
class QHBoxLayout;
class QInputDialog;

namespace zavovoz {

class CalendarSetupSheet;
class GridPopover;
class SpreadsheetStore;
class ViewSearchControl;
class ViewTabChip;
class WorkspaceNavigation;

class ViewControlBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 40;

    ViewControlBarView(SpreadsheetStore& store, WorkspaceNavigation& navigation, QWidget* parent = nullptr);
    ~ViewControlBarView() override;

    bool isCompact() const { return m_compact; }
    ViewBarChip* addViewChip() const { return m_addView; }
    // Null while every view has a tab.
    ViewBarChip* moreChip() const { return m_more; }
    const QList<ViewTabChip*>& tabs() const { return m_tabs; }
    ViewSearchControl* searchControl() const { return m_search; }
    ViewBarChip* fieldVisibilityChip() const { return m_fieldVisibility; }
    ViewBarChip* filterChip() const { return m_filter; }
    ViewBarChip* sortChip() const { return m_sort; }
    const std::optional<ViewControl>& hoveredControl() const { return m_hover.hovered(); }

    // The control whose popover shows, and that popover's content.
    const std::optional<ViewControl>& openPopover() const { return m_openControl; }
    QWidget* popoverContent() const;
    QInputDialog* renameDialog() const;
    // The kanban setup sheet of a new kanban view, while it shows.
    QDialog* kanbanSetupSheet() const;
    // The sheet that asks for a new calendar view's Date field, while it shows.
    CalendarSetupSheet* calendarSetupSheet() const;

    // Find: opens and focuses the search field.
    void expandSearch();
    // Closes the popovers and the rename dialog; the search unfocuses and closes when empty.
    void resetTransientState();
    void setHovered(ViewControl control, bool inside);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void rebuildTabs();
    void updateChips();
    void updateHoverLooks();
    ViewBarChip* makeChip(
        ViewControl control, ViewBarChip::Kind kind, const QString& title, const QString& systemImage);

    void togglePopover(ViewControl control);
    void closePopover();
    void showPopover(ViewControl control, QWidget* content, QWidget* anchor);
    void placePopover();
    QWidget* makeAddViewContent();
    QWidget* makeMoreViewsContent();
    void chooseNewViewType(SheetViewType type);
    void showKanbanSetup();
    void closeKanbanSetup();
    void presentCalendarSetup();

    void selectView(const QUuid& viewID);
    void setSearchFocusAction(bool installed);
    void beginRename(const QUuid& viewID);
    void closeRenameDialog();

    SpreadsheetStore& m_store;
    // The window's main view may destroy its navigation before the bar.
    QPointer<WorkspaceNavigation> m_navigation;
    bool m_compact = false;
    QWidget* m_strip;
    QHBoxLayout* m_stripRow;
    ViewBarChip* m_addView;
    ViewBarChip* m_more = nullptr;
    QList<ViewTabChip*> m_tabs;
    QString m_tabsSignature;
    ViewSearchControl* m_search;
    ViewBarChip* m_fieldVisibility;
    ViewBarChip* m_filter;
    ViewBarChip* m_sort;
    ViewBarHoverTracker m_hover;

    QPointer<GridPopover> m_popover;
    QPointer<QWidget> m_popoverAnchor;
    std::optional<ViewControl> m_openControl;

    QPointer<QInputDialog> m_renameDialog;
    std::optional<QUuid> m_viewPendingRenameID;
    QPointer<QDialog> m_kanbanSetup;
    QPointer<CalendarSetupSheet> m_calendarSetupSheet;

    std::optional<QUuid> m_shownTableID;
    std::optional<QUuid> m_shownViewID;
    bool m_installedSearchFocus = false;
};

} // namespace zavovoz
