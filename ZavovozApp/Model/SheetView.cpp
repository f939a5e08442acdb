/*
 * Converts a saved view to and from JSON, makes the default view and carries out the small edits
 * of board settings. Encoding is repeatable: lists keep their order and the set of hidden columns
 * is sorted first. Decoding starts from a default-made record and overwrites it key by key, so the
 * defaults come partly from the member initializers in the header and partly from the value_or
 * calls here. The board settings encode and decode themselves.
 */
#include "Model/SheetView.h"

#include "Model/WorkbookJsonFields.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <algorithm>

namespace zavovoz {

namespace {

using F = WorkbookJsonFields;

QJsonArray integerArray(const QList<qint64>& numbers)
{
    QJsonArray array;
    for (qint64 number : numbers)
        array.append(number);
    return array;
}

// JSON keys are text, so columnKey() turns each one back into a column number. The label passed
// along names the entry, such as "columnWidths.3" for key "3".
QMap<qint64, double> decodeColumnWidths(const QJsonObject& object)
{
    QMap<qint64, double> widths;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        widths.insert(F::columnKey(it.key()), F::toDouble(it.value(), QStringLiteral("columnWidths.") + it.key()));
    return widths;
}

// A missing array gives no rules. The order of the array is kept, since the order of the sorts is
// their precedence.
template <typename Rule> QList<Rule> decodeRules(const std::optional<QJsonArray>& array)
{
    QList<Rule> rules;
    if (!array)
        return rules;
    rules.reserve(array->size());
    for (const QJsonValue& value : *array)
        rules.append(Rule::fromJson(value));
    return rules;
}

} // namespace

SheetView::SheetView(const QUuid& id, QString name, SheetViewType type, QList<ViewFilterRule> filters,
    QList<ViewSortRule> sorts, QSet<qint64> hiddenColumns, QList<qint64> columnOrder, QMap<qint64, double> columnWidths,
    QString searchText, qint64 frozenColumnCount, double rowDensity, KanbanViewConfiguration kanban,
    GalleryViewConfiguration gallery, CalendarViewConfiguration calendar, bool isDefault, const QDateTime& createdAt,
    const QDateTime& updatedAt)
    : id(id)
    , name(std::move(name))
    , type(type)
    , filters(std::move(filters))
    , sorts(std::move(sorts))
    , hiddenColumns(std::move(hiddenColumns))
    , columnOrder(std::move(columnOrder))
    , columnWidths(std::move(columnWidths))
    , searchText(std::move(searchText))
    , frozenColumnCount(std::max<qint64>(frozenColumnCount, 0))
    , rowDensity(rowDensity)
    , kanban(std::move(kanban))
    , gallery(std::move(gallery))
    , calendar(std::move(calendar))
    , isDefault(isDefault)
    , createdAt(createdAt)
    , updatedAt(updatedAt)
{
}

SheetView SheetView::makeDefault()
{
    // One clock reading serves both times, so a new view has createdAt equal to updatedAt. The
    // type is not set here: it stays grid through the member initializer.
    const QDateTime now = TimeStamps::now();
    SheetView view;
    view.id = UuidText::createOrdered();
    view.name = QStringLiteral("All");
    view.isDefault = true;
    view.createdAt = now;
    view.updatedAt = now;
    return view;
}

// Returns copies of the rules whose own isActive() holds. The inactive ones stay in filters, and
// toJson() writes them too.
QList<ViewFilterRule> SheetView::activeFilters() const
{
    QList<ViewFilterRule> active;
    for (const ViewFilterRule& rule : filters) {
        if (rule.isActive())
            active.append(rule);
    }
    return active;
}

// A key added here needs its counterpart in fromJson(), or the value is lost when the view is read
// back.
QJsonObject SheetView::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), F::fromUuid(id));
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("type"), rawValue(type));
    QJsonArray filterArray;
    for (const ViewFilterRule& rule : filters)
        filterArray.append(rule.toJson());
    json.insert(QStringLiteral("filters"), filterArray);
    QJsonArray sortArray;
    for (const ViewSortRule& rule : sorts)
        sortArray.append(rule.toJson());
    json.insert(QStringLiteral("sorts"), sortArray);
    // Sorted so that equal sets always give the same text.
    QList<qint64> hidden(hiddenColumns.cbegin(), hiddenColumns.cend());
    std::sort(hidden.begin(), hidden.end());
    json.insert(QStringLiteral("hiddenColumns"), integerArray(hidden));
    // Written as it stands, unlike the hidden columns: here the order is the display order, so
    // sorting would change the view.
    json.insert(QStringLiteral("columnOrder"), integerArray(columnOrder));
    // Column numbers become text keys, 3 giving "3"; decodeColumnWidths() reverses this.
    QJsonObject widths;
    for (auto it = columnWidths.cbegin(); it != columnWidths.cend(); ++it)
        widths.insert(QString::number(it.key()), it.value());
    json.insert(QStringLiteral("columnWidths"), widths);
    json.insert(QStringLiteral("searchText"), searchText);
    json.insert(QStringLiteral("frozenColumnCount"), frozenColumnCount);
    json.insert(QStringLiteral("rowDensity"), rowDensity);
    json.insert(QStringLiteral("kanban"), kanban.toJson());
    json.insert(QStringLiteral("gallery"), gallery.toJson());
    json.insert(QStringLiteral("calendar"), calendar.toJson());
    json.insert(QStringLiteral("isDefault"), isDefault);
    json.insert(QStringLiteral("createdAt"), F::fromDate(createdAt));
    json.insert(QStringLiteral("updatedAt"), F::fromDate(updatedAt));
    return json;
}

SheetView SheetView::fromJson(const QJsonValue& json)
{
    const QJsonObject object = F::toObject(json, QStringLiteral("view"));
    SheetView view;
    view.id = F::optionalUuid(object, "id").value_or(UuidText::createOrdered());
    view.name = F::optionalString(object, "name").value_or(QStringLiteral("All"));
    // A missing type leaves the grid of the default record, while an unknown name fails the decode
    // instead of falling back, unlike the lenient reading of field types. The dereference below
    // relies on fail() not returning.
    if (const auto raw = F::optionalString(object, "type")) {
        const auto type = sheetViewTypeFromRawValue(*raw);
        if (!type)
            F::fail(QStringLiteral("type: \"%1\" is not a view type").arg(*raw));
        view.type = *type;
    }
    view.filters = decodeRules<ViewFilterRule>(F::optionalArray(object, "filters"));
    view.sorts = decodeRules<ViewSortRule>(F::optionalArray(object, "sorts"));
    const QList<qint64> hidden = F::optionalIntegerList(object, "hiddenColumns").value_or(QList<qint64>());
    // The set drops repeats: [3, 3, 5] becomes {3, 5}.
    view.hiddenColumns = QSet<qint64>(hidden.cbegin(), hidden.cend());
    view.columnOrder = F::optionalIntegerList(object, "columnOrder").value_or(QList<qint64>());
    if (const auto widths = F::optionalObject(object, "columnWidths"))
        view.columnWidths = decodeColumnWidths(*widths);
    view.searchText = F::optionalString(object, "searchText").value_or(QString());
    // Clamped here as well, because the record is filled member by member and does not pass
    // through the constructor that clamps: -3 reads as 0.
    view.frozenColumnCount = std::max<qint64>(F::optionalInteger(object, "frozenColumnCount").value_or(0), 0);
    view.rowDensity = F::optionalDouble(object, "rowDensity").value_or(1.0);
    // For this and the next two settings, a missing or null value skips the decode, so the
    // default-made settings stay.
    if (F::isPresent(object, "kanban"))
        view.kanban = KanbanViewConfiguration::fromJson(object.value(QStringLiteral("kanban")));
    if (F::isPresent(object, "gallery"))
        view.gallery = GalleryViewConfiguration::fromJson(object.value(QStringLiteral("gallery")));
    if (F::isPresent(object, "calendar"))
        view.calendar = CalendarViewConfiguration::fromJson(object.value(QStringLiteral("calendar")));
    view.isDefault = F::optionalBool(object, "isDefault").value_or(false);
    // Both missing times take one decoding moment.
    const QDateTime now = TimeStamps::now();
    view.createdAt = F::optionalDate(object, "createdAt").value_or(now);
    view.updatedAt = F::optionalDate(object, "updatedAt").value_or(now);
    return view;
}

namespace {

// Shared by the gallery and calendar edits so both follow one rule. A field added again goes to
// the end: toggling a twice on [a, b] gives [b], then [b, a].
void toggleField(QList<QUuid>& fields, const QUuid& fieldID)
{
    if (fields.contains(fieldID))
        fields.removeAll(fieldID);
    else
        fields.append(fieldID);
}

} // namespace

// This edit and the ones below change the board settings alone; updatedAt keeps its value.
void SheetView::toggleGalleryField(const QUuid& fieldID) { toggleField(gallery.visibleFieldIDs, fieldID); }

void SheetView::setGalleryCoverField(const std::optional<QUuid>& fieldID) { gallery.coverFieldID = fieldID; }

void SheetView::toggleCalendarField(const QUuid& fieldID) { toggleField(calendar.visibleFieldIDs, fieldID); }

void SheetView::showKanbanOption(const QUuid& optionID) { kanban.hiddenOptionIDs.remove(optionID); }

} // namespace zavovoz
