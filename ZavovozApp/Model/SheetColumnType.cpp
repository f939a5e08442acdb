/*
 * Keeps everything that depends on a column's type in one constant table: raw name, title, images,
 * value kind, setup and capabilities. The accessors read the row at the type's enum value, and the
 * checks at compile time hold the rows to declaration order. Raw names are read back by searching
 * the table, either strictly or with text as the fallback. A new type therefore mostly means a new
 * row, which picks one of the named capability sets.
 */
#include "Model/SheetColumnType.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>

namespace zavovoz {

namespace {

// A row that leaves out the last field takes typed text; a type that refuses it must give the
// message there.
struct SheetColumnTypeRow {
    SheetColumnType type;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* image;
    const char16_t* fallbackImage;
    FieldValueKind kind;
    FieldSetup setup;
    SheetColumnTypeCapabilities allows;
    // The status text for a typed value the type refuses; null where typed text is taken.
    const char16_t* typedTextRefusal = nullptr;
};

// What the types allow, by name; the rows below pick one.
constexpr SheetColumnTypeCapabilities written {
    .storedFromGrid = true, .acceptsTypedText = true, .acceptsPaste = true, .derived = false
};
// The one set that refuses pasted values as well as typed ones, though its cells are stored from
// the grid.
constexpr SheetColumnTypeCapabilities attached {
    .storedFromGrid = true, .acceptsTypedText = false, .acceptsPaste = false, .derived = false
};
// Differs from lookedUp only in taking typed text; both are derived and not stored from the grid.
constexpr SheetColumnTypeCapabilities linked {
    .storedFromGrid = false, .acceptsTypedText = true, .acceptsPaste = true, .derived = true
};
constexpr SheetColumnTypeCapabilities lookedUp {
    .storedFromGrid = false, .acceptsTypedText = false, .acceptsPaste = true, .derived = true
};
constexpr SheetColumnTypeCapabilities action {
    .storedFromGrid = false, .acceptsTypedText = false, .acceptsPaste = true, .derived = false
};
// Differs from action only in naming recordTime, which isTimestamp reads, so a row that picks this
// set makes its type a timestamp.
constexpr SheetColumnTypeCapabilities automatic {
    .storedFromGrid = false, .acceptsTypedText = false, .acceptsPaste = true, .derived = false, .recordTime = true
};

constexpr const char16_t* setAutomatically = u"This field is set automatically";

// In declaration order, so that a type indexes its own row.
constexpr SheetColumnTypeRow kColumnTypeRows[] = {
    { SheetColumnType::text, u"text", u"Text", u"textformat", u"textformat", FieldValueKind::text, FieldSetup::none,
        written },
    { SheetColumnType::number, u"number", u"Number", u"number", u"number", FieldValueKind::number, FieldSetup::none,
        written },
    { SheetColumnType::date, u"date", u"Date", u"calendar", u"calendar", FieldValueKind::date, FieldSetup::none,
        written },
    { SheetColumnType::email, u"email", u"Email", u"at", u"at", FieldValueKind::text, FieldSetup::none, written },
    { SheetColumnType::url, u"url", u"URL", u"link", u"link", FieldValueKind::text, FieldSetup::none, written },
    { SheetColumnType::boolean, u"boolean", u"Boolean", u"checkmark.square", u"checkmark.square",
        FieldValueKind::boolean, FieldSetup::none, written },
    { SheetColumnType::singleSelect, u"singleSelect", u"Single select", u"largecircle.fill.circle", u"circle",
        FieldValueKind::text, FieldSetup::select, written },
    { SheetColumnType::multiSelect, u"multiSelect", u"Multi select", u"checklist.checked", u"checkmark.square",
        FieldValueKind::text, FieldSetup::select, written },
    { SheetColumnType::formula, u"formula", u"Formula", u"fx", u"function", FieldValueKind::text, FieldSetup::none,
        written },
    { SheetColumnType::linkedRecord, u"linkedRecord", u"Linked record", u"link.badge.plus", u"link",
        FieldValueKind::text, FieldSetup::link, linked },
    { SheetColumnType::lookup, u"lookup", u"Lookup", u"doc.text.magnifyingglass", u"magnifyingglass",
        FieldValueKind::text, FieldSetup::lookup, lookedUp, u"Lookup fields are read only" },
    { SheetColumnType::button, u"button", u"Button", u"rectangle.and.hand.point.up.left", u"rectangle",
        FieldValueKind::text, FieldSetup::button, action, u"Button fields are actions" },
    { SheetColumnType::file, u"file", u"File", u"paperclip", u"doc", FieldValueKind::text, FieldSetup::none, attached,
        u"Use the file picker to attach files" },
    { SheetColumnType::createdAt, u"createdAt", u"Created at", u"calendar.badge.plus", u"calendar",
        FieldValueKind::date, FieldSetup::none, automatic, setAutomatically },
    { SheetColumnType::updatedAt, u"updatedAt", u"Updated at", u"calendar.badge.clock", u"calendar",
        FieldValueKind::date, FieldSetup::none, automatic, setAutomatically },
};

// Every type has its row, in its place, and a type that refuses typed text says why.
constexpr bool rowsAreWhole()
{
    int index = 0;
    for (const SheetColumnTypeRow& row : kColumnTypeRows) {
        // Each type's number must equal its row's position: lookup is 10 and has to be the
        // eleventh row. A missing, repeated or swapped row breaks the match.
        if (static_cast<int>(row.type) != index++)
            return false;
        // Equal sides mean a contradiction: typed text is taken yet a refusal is given, or it is
        // refused without a message.
        if (row.allows.acceptsTypedText == (row.typedTextRefusal != nullptr))
            return false;
    }
    // Catches rows missing at the end, which the loop cannot notice. The count is tied to
    // updatedAt, so a type declared after it has to take its place here.
    return index == static_cast<int>(SheetColumnType::updatedAt) + 1;
}
static_assert(rowsAreWhole(), "the field type table needs one row per type, in declaration order");

// The index is not checked against the table's size; the assertion above is what makes the enum
// value fit its row.
const SheetColumnTypeRow& rowOf(SheetColumnType type) { return kColumnTypeRows[static_cast<int>(type)]; }

} // namespace

QString rawValue(SheetColumnType type) { return QString::fromUtf16(rowOf(type).raw); }

std::optional<SheetColumnType> sheetColumnTypeFromRawValue(QStringView raw)
{
    for (const SheetColumnTypeRow& row : kColumnTypeRows) {
        if (raw == QStringView(row.raw))
            return row.type;
    }
    return std::nullopt;
}

// Names match exactly, so "Number" also loads as text. The type keeps no trace of the unknown
// name, and sheetColumnTypeToJson then writes "text".
SheetColumnType sheetColumnTypeFromLenientRawValue(QStringView raw)
{
    // "rollup" was a type of its own once; such fields now load as text like any unknown name.
    return sheetColumnTypeFromRawValue(raw).value_or(SheetColumnType::text);
}

SheetColumnTypePresentation presentation(SheetColumnType type)
{
    const SheetColumnTypeRow& row = rowOf(type);
    return SheetColumnTypePresentation(
        QString::fromUtf16(row.title), QString::fromUtf16(row.image), QString::fromUtf16(row.fallbackImage));
}

SheetColumnTypeCapabilities capabilities(SheetColumnType type) { return rowOf(type).allows; }

FieldSetup fieldSetup(SheetColumnType type) { return rowOf(type).setup; }

FieldValueKind valueKind(SheetColumnType type) { return rowOf(type).kind; }

std::optional<QString> typedTextRefusal(SheetColumnType type)
{
    // A null message marks a type that takes typed text, so a returned value in itself means
    // refusal.
    const char16_t* refusal = rowOf(type).typedTextRefusal;
    return refusal ? std::optional<QString>(QString::fromUtf16(refusal)) : std::nullopt;
}

QString title(SheetColumnType type) { return QString::fromUtf16(rowOf(type).title); }

// Gives the preferred image only; the fallback is available through presentation().
QString systemImageName(SheetColumnType type) { return QString::fromUtf16(rowOf(type).image); }

bool isTimestamp(SheetColumnType type) { return rowOf(type).allows.recordTime; }

// Asks for the type itself, not its capabilities, so another type that picked the attached set
// would not count as a file.
bool isFile(SheetColumnType type) { return type == SheetColumnType::file; }

const QList<SheetColumnType>& allSheetColumnTypes()
{
    // Built from the table on the first call and then reused, so the list follows declaration
    // order and needs no upkeep when a row is added.
    static const QList<SheetColumnType> all = [] {
        QList<SheetColumnType> types;
        for (const SheetColumnTypeRow& row : kColumnTypeRows)
            types.append(row.type);
        return types;
    }();
    return all;
}

QJsonValue sheetColumnTypeToJson(SheetColumnType type) { return rawValue(type); }

SheetColumnType sheetColumnTypeFromJson(const QJsonValue& json)
{
    // The leniency covers unknown names only; the JSON value must first pass toString, which gets
    // "column type" as the name of the field.
    return sheetColumnTypeFromLenientRawValue(WorkbookJsonFields::toString(json, QStringLiteral("column type")));
}

// Hashes the raw name, so the result does not depend on the type's place in the enum.
size_t qHash(SheetColumnType type, size_t seed) noexcept { return qHash(rawValue(type), seed); }

} // namespace zavovoz
