#pragma once
// One saved view of a table: how it is shown, its filters, sorts, hidden columns, column
// order and widths, search text, frozen columns, row density and board settings. Columns are
// 1-based column numbers; board settings name fields by identifier.
// A value record on implicitly shared containers; copy freely, any thread.

#include "Model/CalendarViewConfiguration.h"
#include "Model/GalleryViewConfiguration.h"
#include "Model/KanbanViewConfiguration.h"
#include "Model/SheetViewType.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct SheetView {
    QUuid id;
    QString name;
    SheetViewType type = SheetViewType::grid;
    QList<ViewFilterRule> filters; // in order
    QList<ViewSortRule> sorts; // in order of precedence
    QSet<qint64> hiddenColumns;
    QList<qint64> columnOrder; // column numbers in display order
    QMap<qint64, double> columnWidths; // width per column number
    QString searchText;
    qint64 frozenColumnCount = 0;
    double rowDensity = 1.0;
    KanbanViewConfiguration kanban;
    GalleryViewConfiguration gallery;
    CalendarViewConfiguration calendar;
    bool isDefault = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    // An empty record (null id, no times); tables take makeDefault() instead.
    SheetView() = default;
    // Every field in order; a negative frozen column count becomes 0.
    SheetView(const QUuid& id, QString name, SheetViewType type, QList<ViewFilterRule> filters,
        QList<ViewSortRule> sorts, QSet<qint64> hiddenColumns, QList<qint64> columnOrder,
        QMap<qint64, double> columnWidths, QString searchText, qint64 frozenColumnCount, double rowDensity,
        KanbanViewConfiguration kanban, GalleryViewConfiguration gallery, CalendarViewConfiguration calendar,
        bool isDefault, const QDateTime& createdAt, const QDateTime& updatedAt);

    // A fresh grid view named "All", flagged default, created now.
    static SheetView makeDefault();

    // The filter rules that take effect, in their order.
    QList<ViewFilterRule> activeFilters() const;

    // Board setting edits. A toggle removes every occurrence of the field from the list, or
    // appends it when absent: a first toggle on an empty (default) list leaves one field.
    void toggleGalleryField(const QUuid& fieldID);
    // Sets or clears the cover field, unchecked.
    void setGalleryCoverField(const std::optional<QUuid>& fieldID);
    void toggleCalendarField(const QUuid& fieldID);
    // The option's column is shown again; nothing when it is not hidden.
    void showKanbanOption(const QUuid& optionID);

    bool operator==(const SheetView&) const = default;

    // All seventeen keys, always.
    QJsonObject toJson() const;
    // Every key may be missing or null and takes its default (a fresh id, "All", grid, ...,
    // isDefault false, both times now); a present value of the wrong type fails.
    static SheetView fromJson(const QJsonValue& json);
};

} // namespace zavovoz
