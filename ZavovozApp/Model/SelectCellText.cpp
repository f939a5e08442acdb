/*
 * Applies the shared rules for select options and the comma-separated text of select cells. Text
 * is split into distinct labels, which are then matched to options by folded label, giving either
 * option ids or canonical cell text. The id road only reads its arguments, while the
 * canonical-text road also writes the column's option list back to the sheet.
 */
#include "Model/SelectCellText.h"

#include "Model/SpreadsheetSheet.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QSet>
#include <algorithm>

namespace zavovoz {

namespace {

// True the first time a label of this fold is offered.
bool takeOnce(QSet<QString>& taken, const QString& label)
{
    // Only the fold is remembered, so the caller keeps the spelling it met first and drops later
    // variants.
    const QString key = TextServices::folded(label);
    if (taken.contains(key))
        return false;
    taken.insert(key);
    return true;
}

} // namespace

bool SelectCellText::isSelectType(SheetColumnType type)
{
    return type == SheetColumnType::singleSelect || type == SheetColumnType::multiSelect;
}

QList<SelectOption> SelectCellText::normalizedSelectOptions(const QList<SelectOption>& options)
{
    QList<SelectOption> kept;
    QSet<QString> taken;
    for (const SelectOption& option : options) {
        QString label = option.label;
        // A comma separates labels in cell text, so an option "a,b" could never be matched; it
        // becomes "a b".
        label.replace(QLatin1Char(','), QLatin1Char(' '));
        label = TextServices::trimmed(label);
        // The blank test comes first, so blank labels never enter the set.
        if (!label.isEmpty() && takeOnce(taken, label))
            kept.append(SelectOption(option.id, label, option.colorID));
    }
    return kept;
}

QStringList SelectCellText::selectLabels(QStringView text, SheetColumnType columnType)
{
    const QList<QStringView> pieces = text.split(u',');
    // A single choice is the first label the text holds: ",a" is "a", not nothing.
    const bool single = columnType != SheetColumnType::multiSelect;
    QStringList labels;
    QSet<QString> taken;
    for (QStringView piece : pieces) {
        const QString label = TextServices::trimmed(piece);
        if (!label.isEmpty() && takeOnce(taken, label)) {
            labels.append(label);
            if (single)
                break;
        }
    }
    return labels;
}

QList<QUuid> SelectCellText::selectOptionIDs(
    QStringView text, SheetColumnType columnType, const QList<SelectOption>& options)
{
    QList<QUuid> ids;
    for (const QString& label : selectLabels(text, columnType)) {
        const QString key = TextServices::folded(label);
        // The stored labels are compared as they are, only folded: one that still holds a comma
        // cannot match here.
        const auto match = std::find_if(options.cbegin(), options.cend(),
            [&key](const SelectOption& option) { return TextServices::folded(option.label) == key; });
        if (match != options.cend())
            ids.append(match->id);
    }
    // The labels already differ by fold, so a repeated id can only come from options that share an
    // id.
    return uniqueOptionIDs(ids);
}

QList<QUuid> SelectCellText::uniqueOptionIDs(const QList<QUuid>& ids)
{
    QList<QUuid> unique;
    QSet<QUuid> seen;
    for (const QUuid& id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        unique.append(id);
    }
    return unique;
}

QList<SelectOption> SelectCellText::storedOptions(const SpreadsheetSheet& sheet, qint64 column)
{
    const auto found = sheet.fieldOptions().constFind(column);
    return found != sheet.fieldOptions().cend() && found->select ? found->select->options : QList<SelectOption>();
}

void SelectCellText::writeOptions(SpreadsheetSheet& sheet, qint64 column, const QList<SelectOption>& options)
{
    FieldOptions onlySelect;
    onlySelect.select = SelectFieldOptions(options);
    sheet.mutableFieldOptions().insert(column, onlySelect);
}

// With options High and Low, the text "high, New,HIGH" in a multi-select column yields the labels
// "high" and "New". The first takes the option's spelling, the second becomes a new option, and
// the result is "High, New". In a single-select column only "high" is read, giving "High" and no
// new option.
std::optional<QString> SelectCellText::normalizedSelectText(const QString& text, qint64 column, SpreadsheetSheet& sheet)
{
    const auto type = sheet.columnTypes().constFind(column);
    if (type == sheet.columnTypes().cend() || !isSelectType(*type))
        return std::nullopt;
    // Works on a copy; the sheet stays untouched until the finished list is written below.
    QList<SelectOption> options = normalizedSelectOptions(storedOptions(sheet, column));
    QStringList chosen;
    for (const QString& label : selectLabels(text, *type)) {
        const QString key = TextServices::folded(label);
        const auto match = std::find_if(options.cbegin(), options.cend(),
            [&key](const SelectOption& option) { return TextServices::folded(option.label) == key; });
        if (match != options.cend()) {
            chosen.append(match->label);
        } else {
            // The label comes from a comma split and is trimmed and not blank, and no option folds
            // alike, so appending it keeps the list normalised.
            options.append(SelectOption(UuidText::createOrdered(), label));
            chosen.append(label);
        }
    }
    // Also without labels: every write leaves the column's list normalised.
    writeOptions(sheet, column, options);
    return chosen.join(QStringLiteral(", "));
}

} // namespace zavovoz
