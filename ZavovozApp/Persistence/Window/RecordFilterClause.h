#pragma once
// The SQL condition of one view filter or automation condition over a record `r`, with the
// values it binds appended to an argument list in placeholder order, and the SQL form of a
// record's comparison text. The rule itself runs in C++: the connection's zavovoz_view_match
// applies the in-memory rows' rule to the record's text. User-typed values are always bound;
// only constants and the program's own identifiers are written into the text.
// Pure text building; any thread.

#include "Model/SheetColumnType.h"
#include "Model/ViewFilterRule.h"
#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Stored/StoredField.h"

#include <QList>
#include <QString>
#include <optional>

namespace zavovoz {

// How equals and notEquals test a text-like field: views match a substring, automation
// conditions the whole text.
enum class TextEquality { wholeText, substring };

class RecordFilterClause {
public:
    RecordFilterClause() = delete;

    // The condition of `rule` on `field`. A button field compares its label on every record,
    // so its condition is a constant.
    static QString clause(
        const ViewFilterRule& rule, const StoredField& field, QList<SqlValue>& arguments, TextEquality equality);
    // The condition of `rule` on a column without a field: every record's text is empty.
    static QString clauseWithoutField(const ViewFilterRule& rule);

    // The record's comparison text of `field` (NULL when it has none; a record time as its
    // stored integer), with the field's identifier written as `fieldIDText` (a placeholder or
    // a literal). None for a button field: its text is the same on every record.
    static std::optional<QString> comparisonTextExpression(const StoredField& field, const QString& fieldIDText);
    // The literal form of the field's identifier, canonical hexadecimal digits and dashes.
    static QString fieldIDLiteral(const StoredField& field);
    // A button field's text on every record.
    static QString buttonText(const StoredField& field);

    // True for a record with a cell that is not blank or a link, the forms in which the
    // in-memory row holds data.
    static QString recordHasDataCondition();

    // The derived texts of link and lookup fields that filters and sorts read, filled by
    // TableRecordOrderReader::prepareDerivedTexts before the statement runs.
    static const QString derivedTextsTable;
};

} // namespace zavovoz
