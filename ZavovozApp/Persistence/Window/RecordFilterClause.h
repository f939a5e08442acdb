#pragma once
// The SQL condition of one view filter or automation condition over a record `r` and its
// live cells, with the values it binds appended to an argument list in placeholder order.
// User-typed values are always bound; only constants and the program's own aliases are
// written into the text. Text is compared folded (case and diacritics) through the
// connection's zavovoz_fold function, and LIKE patterns escape their own wildcards.
// Pure text building; any thread.

#include "Model/SheetColumnType.h"
#include "Model/ViewFilterOperation.h"
#include "Model/ViewFilterRule.h"
#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Stored/CellTextConversions.h"

#include <QList>
#include <QString>
#include <optional>

namespace zavovoz {

struct StoredField;

// How equals and notEquals test a text-like field: views match a substring, automation
// conditions the whole text.
enum class TextEquality { wholeText, substring };

class RecordFilterClause {
public:
    // The condition of `rule` on `field`, or none (nothing is appended then).
    static std::optional<QString> clause(
        const ViewFilterRule& rule, const StoredField& field, QList<SqlValue>& arguments, TextEquality equality);

    // The comparable value of the cells row named by `alias`: typed number, typed date,
    // typed boolean, or the ASCII-lowered text (the order of sorted views).
    static QString typedCellExpression(const QString& alias, SheetColumnType type);
    // The text of the cells row folded by zavovoz_fold, the form text filters compare.
    static QString foldedTextExpression(const QString& alias);
    // The value a trimmed filter text is compared with, or none when it does not convert.
    static std::optional<SqlValue> typedFilterValue(const QString& trimmedValue, SheetColumnType type);
    // `expression` against a day range; appends the bounds it uses.
    static QString dayRangeCondition(const QString& expression, ViewFilterOperation operation,
        const DateMillisecondRange& range, QList<SqlValue>& arguments);
    // A filter on the record's own created_at or updated_at column, or none.
    static std::optional<QString> recordTimeCondition(
        const QString& column, const ViewFilterRule& rule, QList<SqlValue>& arguments);
    // "%" + the value with "\", "%" and "_" escaped by "\" + "%".
    static QString containsPattern(const QString& foldedValue);

    // The group of a field type for filtering.
    static bool isTextLike(SheetColumnType type);
};

} // namespace zavovoz
