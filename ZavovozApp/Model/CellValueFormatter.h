#pragma once
// Typed values to display text, independent of the process locale. Pure functions, any
// thread.

#include "Model/CellValue.h"

#include <QDateTime>
#include <QString>

namespace zavovoz {

class CellValueFormatter {
public:
    // number: numberText; text: as stored; date: dateText; boolean: "true"/"false";
    // error: its display text; empty: "".
    static QString displayText(const CellValue& value);
    // Integral finite values with magnitude at most 2^53 as plain integers ("3", "-0" as
    // "0"); everything else as "%.8g" ("0.33333333", "1e+16").
    static QString numberText(double value);
    // "yyyy-MM-dd" of the day in the system's current time zone.
    static QString dateText(const QDateTime& date);
};

} // namespace zavovoz
