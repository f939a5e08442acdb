#pragma once
// Cell text to typed values, by field type. Dates are read with fixed patterns, no
// localisation, in the system's current time zone. Pure functions, any thread.

#include "Model/CellText.h"
#include "Model/CellValue.h"
#include "Model/SheetColumnType.h"

#include <QDateTime>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zavovoz {

class CellValueParser {
public:
    // Blank text gives empty. number fields read finite C-locale numbers, date and time
    // fields parseDate, boolean fields parseBool; whatever does not convert stays text,
    // untrimmed.
    static CellValue parse(const QString& text, SheetColumnType columnType);
    // As parse; a short cell text is read without a copy unless it stays text.
    static CellValue parse(const CellText& text, SheetColumnType columnType);

    // The trimmed text by the first pattern that reads it whole ("yyyy-MM-dd", "M/d/yyyy",
    // "M/d/yy", "d.M.yyyy", "d/M/yyyy"; local midnight), else as an RFC 3339 date-time
    // without fractional seconds; none otherwise. Impossible dates fail the pattern.
    static std::optional<QDateTime> parseDate(QStringView text);

    // Trimmed and lower-cased: true, yes, y, 1, checked / false, no, n, 0, unchecked.
    static std::optional<bool> parseBool(QStringView text);

private:
    // The typed value, or none when the text stays text.
    static std::optional<CellValue> typedValue(QStringView text, SheetColumnType columnType);

public:
    // The five date patterns, in the order they are tried.
    static const QStringList& datePatterns();
};

} // namespace zavovoz
