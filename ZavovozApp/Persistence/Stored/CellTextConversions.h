#pragma once
// A conversion of cell text that the typed shadow columns and the view filters share: a date
// text to a half-open range of milliseconds since 1970 (local days by the cell date patterns;
// an RFC 3339 instant covers one second). Select text has its rules in SelectCellText.
// Pure functions of their arguments (and the current time zone).

#include <QStringView>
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
};

} // namespace zavovoz
