#pragma once
// The text rules every select road shares: cleaning an option list, splitting a select cell's
// text into labels, matching labels to options, and turning typed text into the canonical text
// a select cell stores (labels in the options' own letters joined by ", "), which may add
// options to the column. Labels are equal when they fold alike (case and diacritics ignored).
// Pure functions of their arguments; any thread.

#include "Model/SelectOption.h"
#include "Model/SheetColumnType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetSheet;

class SelectCellText {
public:
    SelectCellText() = delete;

    static bool isSelectType(SheetColumnType type);
    // Commas become spaces, labels are trimmed; options left blank or equal to an earlier
    // label go. Survivors keep their id, colour and order.
    static QList<SelectOption> normalizedSelectOptions(const QList<SelectOption>& options);
    // Comma pieces, trimmed, blank ones and repeats dropped; the first spelling is kept, in
    // text order. Unless multiSelect, only the first label that is not blank.
    static QStringList selectLabels(QStringView text, SheetColumnType columnType);
    // Each label's first option with an equal label, in label order, each id once; labels
    // naming no option are skipped.
    static QList<QUuid> selectOptionIDs(
        QStringView text, SheetColumnType columnType, const QList<SelectOption>& options);
    static QList<QUuid> uniqueOptionIDs(const QList<QUuid>& ids);
    // The column's stored options, or none.
    static QList<SelectOption> storedOptions(const SpreadsheetSheet& sheet, qint64 column);
    // Replaces the column's field options by ones holding only these select options.
    static void writeOptions(SpreadsheetSheet& sheet, qint64 column, const QList<SelectOption>& options);
    // The canonical text of the typed text in a select column of `sheet`, whose option list is
    // written back normalised, with an uncoloured option appended for every label that names
    // none; none, with nothing changed, for a column that is not a select column.
    static std::optional<QString> normalizedSelectText(const QString& text, qint64 column, SpreadsheetSheet& sheet);
};

} // namespace zavovoz
