#pragma once
// The view bar's pure rules: when the bar is compact, which views get a tab and which go to
// "More", the column lists its popovers offer, the summary texts of its chips and the hover
// bookkeeping of its controls. Read from values only; any thread.

#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

// The bar's controls that follow the pointer, in bar order.
enum class ViewControl { search, addView, moreViews, fieldVisibility, filter, sort };

// A chip's two titles: the short one shows while compact; the long one shows otherwise and is
// always the help text and accessibility label.
struct ViewBarSummary {
    QString shortTitle;
    QString longTitle;

    QString shown(bool compact) const { return compact ? shortTitle : longTitle; }
    friend bool operator==(const ViewBarSummary&, const ViewBarSummary&) = default;
};

class ViewBarRules {
public:
    ViewBarRules() = delete;

    static constexpr qreal compactWidthLimit = 680;

    // Below 680 points; 680 itself is not compact.
    static bool isCompact(qreal barWidth) { return barWidth < compactWidthLimit; }
    static int tabLimit(bool compact) { return compact ? 1 : 2; }
    static qreal tabTitleWidth(bool compact) { return compact ? 112 : 180; }

    // 1 to max(1, the table's column count), ascending.
    static QList<qint64> allColumns(const SpreadsheetSheet& table);
    // The view's column order within allColumns, then the rest ascending.
    static QList<qint64> orderedColumns(const SpreadsheetSheet& table, const SheetView& view);
    // Each value once, at its first place.
    static QList<qint64> distinctInOrder(const QList<qint64>& values);

    // Counted over the distinct columns of the view's effective filters.
    static ViewBarSummary filterSummary(const SpreadsheetSheet& table, const SheetView& view);
    // Counted over the distinct columns of all sort rules.
    static ViewBarSummary sortSummary(const SpreadsheetSheet& table, const SheetView& view);
    // Counted over the hidden columns as stored.
    static ViewBarSummary hiddenFieldsSummary(const SheetView& view);

    // The first `limit` views (at least 1); when the active view is not among them but is a
    // view of the list, the first limit - 1 views and the active view last.
    static QList<SheetView> visibleViews(const QList<SheetView>& views, const QUuid& activeViewID, int limit);
    // The views without a tab, in list order.
    static QList<SheetView> overflowViews(const QList<SheetView>& views, const QUuid& activeViewID, int limit);
};

// Which control the pointer is over. A late "left" of one control never clears the control
// the pointer has entered since.
class ViewBarHoverTracker {
public:
    const std::optional<ViewControl>& hovered() const { return m_hovered; }
    void setHovered(ViewControl control, bool inside);
    void clear() { m_hovered.reset(); }

private:
    std::optional<ViewControl> m_hovered;
};

} // namespace zavovoz
