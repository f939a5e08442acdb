#pragma once
// Two conversions of cell text that the typed shadow columns and the view filters share:
// a date text to a half-open range of milliseconds since 1970 (local days by the cell date
// patterns; an RFC 3339 instant covers one second), and select text to the option
// identifiers it names. Pure functions of their arguments (and the current time zone).

#include "Model/SelectOption.h"
#include "Model/SheetColumnType.h"

#include <QList>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct DateMillisecondRange {
    qint64 start = 0; // included
    qint64 end = 0; // excluded; never before start

    bool operator==(const DateMillisecondRange&) const = default;
};

class CellTextConversions {
public:
    // The text as given (callers trim it); none for the empty text or a text no pattern reads.
    static std::optional<DateMillisecondRange> dateMillisecondRange(QStringView text);
    // Comma pieces (only the first unless multiSelect), trimmed, empty ones and repeats
    // (ignoring case and diacritics) dropped; the first spelling is kept.
    static QStringList selectLabels(QStringView text, SheetColumnType columnType);
    // Each label's first option with an equal label (ignoring case and diacritics), in label
    // order, repeats removed.
    static QList<QUuid> selectOptionIDs(
        QStringView text, SheetColumnType columnType, const QList<SelectOption>& options);
};

} // namespace zavovoz
