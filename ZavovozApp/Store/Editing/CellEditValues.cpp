/*
 * Turns typed text into what a select cell stores, matching each label to the column's options and
 * adding those it lacks. It works on copies of the options and writes them back only when one was
 * added.
 */
#include "Store/Editing/CellEditValues.h"

#include "Model/ViewRowRules.h"
#include "Support/TextServices.h"

namespace zavovoz {

bool CellEditValues::rowHasData(qint64 row, const SpreadsheetSheet& table)
{
    return ViewRowRules::rowHasData(row, table);
}

// A blank text in a select column gives an empty string, not none. With the single option Red, a
// multiple select given "Red,, Green, Green" adds Green once and returns "Red, Green".
std::optional<QString> CellEditValues::selectOptionText(const QString& text, qint64 column, SpreadsheetSheet& table)
{
    const SheetColumnType type = table.columnType(column);
    if (type != SheetColumnType::singleSelect && type != SheetColumnType::multiSelect)
        return std::nullopt;
    QStringList typed;
    // A single select keeps commas, so "A, B" is one label.
    if (type == SheetColumnType::singleSelect)
        typed.append(TextServices::trimmed(text));
    else
        for (const QString& piece : text.split(QLatin1Char(',')))
            typed.append(TextServices::trimmed(piece));

    FieldOptions options = table.fieldOptions().value(column);
    SelectFieldOptions select = options.select.value_or(SelectFieldOptions {});
    const qsizetype knownOptions = select.options.size();
    QStringList chosen;
    QSet<QUuid> chosenIDs;
    for (const QString& label : std::as_const(typed)) {
        if (label.isEmpty())
            continue;
        const QString folded = TextServices::folded(label);
        qsizetype match = -1;
        // Searches the growing list, so a label added earlier in this text is found again.
        for (qsizetype i = 0; i < select.options.size() && match < 0; ++i) {
            if (TextServices::folded(TextServices::trimmed(select.options.at(i).label)) == folded)
                match = i;
        }
        if (match < 0) {
            select.options.append(SelectOption(QUuid::createUuid(), label));
            match = select.options.size() - 1;
        }
        // Taken after the append, which may move the list's elements.
        const SelectOption& option = select.options.at(match);
        if (!chosenIDs.contains(option.id)) {
            chosenIDs.insert(option.id);
            chosen.append(option.label);
        }
    }
    // The loop only appends, so a changed size means new options.
    if (select.options.size() != knownOptions) {
        options.select = select;
        table.mutableFieldOptions().insert(column, options);
    }
    return chosen.join(QStringLiteral(", "));
}

} // namespace zavovoz
