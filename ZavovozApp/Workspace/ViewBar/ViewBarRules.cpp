#include "Workspace/ViewBar/ViewBarRules.h"

#include "Store/Views/StoreViews.h"

#include <QSet>
#include <algorithm>

namespace zavovoz {

namespace {

// n = 0, 1, or more distinct columns give the three forms of a summary.
ViewBarSummary countedSummary(const QList<qint64>& columns, const SpreadsheetSheet& table, const QString& none,
    const QString& one, const QString& prefix, const QString& countNoun)
{
    const QList<qint64> distinct = ViewBarRules::distinctInOrder(columns);
    if (distinct.isEmpty())
        return { none, none };
    if (distinct.size() == 1)
        return { one, prefix + StoreViews::columnTitle(distinct.first(), table) };
    const QString count = QString::number(distinct.size());
    return { count + QLatin1Char(' ') + countNoun, prefix + count + QStringLiteral(" fields") };
}

} // namespace

QList<qint64> ViewBarRules::allColumns(const SpreadsheetSheet& table)
{
    QList<qint64> columns;
    const qint64 last = std::max<qint64>(1, table.columnCountHint());
    columns.reserve(last);
    for (qint64 column = 1; column <= last; ++column)
        columns.append(column);
    return columns;
}

QList<qint64> ViewBarRules::orderedColumns(const SpreadsheetSheet& table, const SheetView& view)
{
    const qint64 last = std::max<qint64>(1, table.columnCountHint());
    QList<qint64> ordered;
    QSet<qint64> listed;
    for (const qint64 column : view.columnOrder) {
        if (column < 1 || column > last || listed.contains(column))
            continue;
        ordered.append(column);
        listed.insert(column);
    }
    for (qint64 column = 1; column <= last; ++column) {
        if (!listed.contains(column))
            ordered.append(column);
    }
    return ordered;
}

QList<qint64> ViewBarRules::distinctInOrder(const QList<qint64>& values)
{
    QList<qint64> distinct;
    QSet<qint64> seen;
    for (const qint64 value : values) {
        if (seen.contains(value))
            continue;
        seen.insert(value);
        distinct.append(value);
    }
    return distinct;
}

ViewBarSummary ViewBarRules::filterSummary(const SpreadsheetSheet& table, const SheetView& view)
{
    QList<qint64> columns;
    for (const ViewFilterRule& rule : view.activeFilters())
        columns.append(rule.column);
    return countedSummary(columns, table, QStringLiteral("Filter"), QStringLiteral("Filtered"),
        QStringLiteral("Filtered by "), QStringLiteral("filters"));
}

ViewBarSummary ViewBarRules::sortSummary(const SpreadsheetSheet& table, const SheetView& view)
{
    QList<qint64> columns;
    for (const ViewSortRule& rule : view.sorts)
        columns.append(rule.column);
    return countedSummary(columns, table, QStringLiteral("Sort"), QStringLiteral("Sorted"),
        QStringLiteral("Sorted by "), QStringLiteral("sorts"));
}

ViewBarSummary ViewBarRules::hiddenFieldsSummary(const SheetView& view)
{
    const qsizetype count = view.hiddenColumns.size();
    if (count == 0)
        return { QStringLiteral("Hide fields"), QStringLiteral("Hide fields") };
    const QString number = QString::number(count);
    return { number + QStringLiteral(" hidden"),
        count == 1 ? QStringLiteral("1 hidden field") : number + QStringLiteral(" hidden fields") };
}

QList<SheetView> ViewBarRules::visibleViews(const QList<SheetView>& views, const QUuid& activeViewID, int limit)
{
    const qsizetype k = std::max(limit, 1);
    const QList<SheetView> head = views.mid(0, k);
    const auto isActive = [&](const SheetView& view) { return view.id == activeViewID; };
    if (std::any_of(head.cbegin(), head.cend(), isActive))
        return head;
    const auto active = std::find_if(views.cbegin(), views.cend(), isActive);
    if (active == views.cend())
        return head;
    QList<SheetView> shown = views.mid(0, k - 1);
    shown.append(*active);
    return shown;
}

QList<SheetView> ViewBarRules::overflowViews(const QList<SheetView>& views, const QUuid& activeViewID, int limit)
{
    QSet<QUuid> shown;
    for (const SheetView& view : visibleViews(views, activeViewID, limit))
        shown.insert(view.id);
    QList<SheetView> rest;
    for (const SheetView& view : views) {
        if (!shown.contains(view.id))
            rest.append(view);
    }
    return rest;
}

void ViewBarHoverTracker::setHovered(ViewControl control, bool inside)
{
    if (inside)
        m_hovered = control;
    else if (m_hovered == control)
        m_hovered.reset();
}

} // namespace zavovoz
