/*
 * Holds the project document as a value on implicitly shared data and converts it to and from
 * JSON. Default construction and decoding both pass through one constructor that puts the content
 * in order, while the setters and mutable accessors store what they are given afterwards.
 * Non-const access to the shared pointer detaches, so a write first copies the data when another
 * workbook shares it. Since the stored active index may lie outside the tables after such changes,
 * it is clamped again wherever the active table is read or replaced.
 */
#include "Model/Workbook.h"

#include "Model/WorkbookJsonFields.h"
#include "Support/TextServices.h"

#include <QJsonArray>
#include <algorithm>

namespace zavovoz {

namespace {

using F = WorkbookJsonFields;

// An absent array gives an empty list. Nothing here catches what T::fromJson throws, so one bad
// element ends the whole decode.
template <typename T> QList<T> decodeArray(const std::optional<QJsonArray>& array)
{
    QList<T> items;
    if (!array)
        return items;
    items.reserve(array->size());
    for (const QJsonValue& value : *array)
        items.append(T::fromJson(value));
    return items;
}

template <typename T> QJsonArray encodeArray(const QList<T>& items)
{
    QJsonArray array;
    for (const T& item : items)
        array.append(item.toJson());
    return array;
}

} // namespace

// Copied member by member when a shared workbook is about to change. A field added here also needs
// a place in operator==, toJson and fromJson, which list the fields by hand.
class Workbook::Data : public QSharedData {
public:
    qint64 version = 1;
    QString name;
    QList<SpreadsheetSheet> sheets;
    qint64 activeSheetIndex = 0;
    QList<Automation> automations;
    QList<WorkbookRecordLink> recordLinks;
};

Workbook::Workbook()
    : Workbook(1, QString(), {}, 0, {}, {})
{
}

Workbook::Workbook(qint64 version, const QString& name, QList<SpreadsheetSheet> sheets, qint64 activeSheetIndex,
    QList<Automation> automations, QList<WorkbookRecordLink> recordLinks)
    : d(new Data)
{
    d->version = version;
    d->name = TextServices::trimmed(name);
    if (d->name.isEmpty())
        d->name = QStringLiteral("Untitled");
    // The clamp of the active index below needs at least one table: with none, its upper bound
    // would be -1, under its lower bound 0, which std::clamp does not allow.
    if (sheets.isEmpty())
        sheets.append(SpreadsheetSheet());
    for (SpreadsheetSheet& sheet : sheets)
        sheet.normalizeViews();
    d->sheets = std::move(sheets);
    d->automations = normalizedAutomationOrder(std::move(automations));
    // Must follow the storing of the tables, since the bound is their count. With three tables, 7
    // becomes 2 and -4 becomes 0.
    d->activeSheetIndex = std::clamp<qint64>(activeSheetIndex, 0, d->sheets.size() - 1);
    d->recordLinks = std::move(recordLinks);
}

// Defaulted here, where Data is a complete type. The header only declares it, and the shared
// pointer needs the full definition to copy or delete it.
Workbook::Workbook(const Workbook& other) = default;
Workbook::Workbook(Workbook&& other) noexcept = default;
Workbook& Workbook::operator=(const Workbook& other) = default;
Workbook& Workbook::operator=(Workbook&& other) noexcept = default;
Workbook::~Workbook() = default;

qint64 Workbook::version() const { return d->version; }
void Workbook::setVersion(qint64 version) & { d->version = version; }
const QString& Workbook::name() const& { return d->name; }
QString Workbook::name() const&& { return d->name; }
void Workbook::setName(const QString& name) & { d->name = name; }
const QList<SpreadsheetSheet>& Workbook::sheets() const& { return d->sheets; }
QList<SpreadsheetSheet> Workbook::sheets() const&& { return d->sheets; }
// Detaches, then hands out a reference into this workbook's own data. Let the reference go before
// the workbook is copied: a later write through it would reach the data the copy shares.
QList<SpreadsheetSheet>& Workbook::mutableSheets() & { return d->sheets; }
void Workbook::setSheets(QList<SpreadsheetSheet> sheets) & { d->sheets = std::move(sheets); }
qint64 Workbook::activeSheetIndex() const { return d->activeSheetIndex; }
void Workbook::setActiveSheetIndex(qint64 index) & { d->activeSheetIndex = index; }
const QList<Automation>& Workbook::automations() const& { return d->automations; }
QList<Automation> Workbook::automations() const&& { return d->automations; }
QList<Automation>& Workbook::mutableAutomations() & { return d->automations; }
void Workbook::setAutomations(QList<Automation> automations) & { d->automations = std::move(automations); }
const QList<WorkbookRecordLink>& Workbook::recordLinks() const& { return d->recordLinks; }
QList<WorkbookRecordLink> Workbook::recordLinks() const&& { return d->recordLinks; }
QList<WorkbookRecordLink>& Workbook::mutableRecordLinks() & { return d->recordLinks; }
void Workbook::setRecordLinks(QList<WorkbookRecordLink> links) & { d->recordLinks = std::move(links); }

std::optional<qsizetype> Workbook::indexOfSheet(const QUuid& sheetID) const
{
    const QList<SpreadsheetSheet>& sheets = d->sheets;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (sheets.at(i).id() == sheetID)
            return i;
    }
    return std::nullopt;
}

SpreadsheetSheet Workbook::activeSheet() const&& { return static_cast<const Workbook&>(*this).activeSheet(); }

const SpreadsheetSheet& Workbook::activeSheet() const&
{
    const QList<SpreadsheetSheet>& sheets = d->sheets;
    if (sheets.isEmpty()) {
        // Only a workbook whose tables were cleared by hand gets here; a table beats a crash.
        static const SpreadsheetSheet none;
        return none;
    }
    // setActiveSheetIndex stores any number, so the bound is applied on each read: with two
    // tables, an index of 5 gives the second one.
    return sheets[std::clamp<qint64>(d->activeSheetIndex, 0, sheets.size() - 1)];
}

void Workbook::setActiveSheet(const SpreadsheetSheet& sheet) &
{
    // This non-const access detaches, so other copies of the workbook keep their old table.
    QList<SpreadsheetSheet>& sheets = d->sheets;
    if (sheets.isEmpty()) {
        sheets.append(sheet);
        d->activeSheetIndex = 0;
        return;
    }
    // Writes to the same table activeSheet reads. The stored index itself is left as it was, even
    // when the clamp redirects the write.
    sheets[std::clamp<qint64>(d->activeSheetIndex, 0, sheets.size() - 1)] = sheet;
}

QList<Automation> Workbook::normalizedAutomationOrder(QList<Automation> automations)
{
    // The sort is stable, so automations that precedes does not tell apart keep their incoming
    // order. Orders 5, 2, 9 are arranged as 2, 5, 9 and renumbered 0, 1, 2, which closes gaps and
    // removes duplicates.
    std::stable_sort(
        automations.begin(), automations.end(), [](const Automation& a, const Automation& b) { return a.precedes(b); });
    for (qsizetype i = 0; i < automations.size(); ++i) {
        if (automations[i].order != i)
            automations[i].order = i;
    }
    return automations;
}

bool Workbook::operator==(const Workbook& other) const
{
    // Copies that still share one data block are equal without walking through their tables.
    if (d == other.d)
        return true;
    return d->version == other.d->version && d->name == other.d->name
        && d->activeSheetIndex == other.d->activeSheetIndex && d->sheets == other.d->sheets
        && d->automations == other.d->automations && d->recordLinks == other.d->recordLinks;
}

QJsonObject Workbook::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("version"), d->version);
    json.insert(QStringLiteral("name"), d->name);
    json.insert(QStringLiteral("sheets"), encodeArray(d->sheets));
    json.insert(QStringLiteral("activeSheetIndex"), d->activeSheetIndex);
    json.insert(QStringLiteral("automations"), encodeArray(d->automations));
    json.insert(QStringLiteral("recordLinks"), encodeArray(d->recordLinks));
    return json;
}

Workbook Workbook::fromJson(const QJsonValue& json)
{
    const QJsonObject object = F::toObject(json, QStringLiteral("workbook"));
    const qint64 version = F::optionalInteger(object, "version").value_or(1);
    const QString name = F::optionalString(object, "name").value_or(QStringLiteral("Untitled"));
    QList<SpreadsheetSheet> sheets = decodeArray<SpreadsheetSheet>(F::optionalArray(object, "sheets"));
    const qint64 activeSheetIndex = F::optionalInteger(object, "activeSheetIndex").value_or(0);
    QList<Automation> automations = decodeArray<Automation>(F::optionalArray(object, "automations"));
    QList<WorkbookRecordLink> links = decodeArray<WorkbookRecordLink>(F::optionalArray(object, "recordLinks"));
    // The defaults above and the constructor complete each other: an empty object arrives as
    // version 1, "Untitled", no tables and index 0, and leaves with one default table.
    return Workbook(version, name, std::move(sheets), activeSheetIndex, std::move(automations), std::move(links));
}

} // namespace zavovoz
