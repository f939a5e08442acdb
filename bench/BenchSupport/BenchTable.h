#pragma once
// The generated table every data benchmark uses: a header row and ten fields, five text
// fields then five number fields, with values scattered so that sorts and filters have
// work to do. Pure functions of the record count; any thread.

#include "ImportExport/DelimitedTextParser.h"
#include "Model/Workbook.h"

#include <QByteArray>
#include <QString>

namespace zavovoz {

class BenchTable {
public:
    static constexpr int fieldCount = 10;

    // 1-based fields; 1-5 hold text, 6-10 numbers.
    static bool isTextField(int field) { return field <= 5; }
    static QString fieldName(int field);
    // 0-based record.
    static QString cellText(qint64 record, int field, qint64 records);

    static DelimitedRows rows(qint64 records);
    // The rows as a comma-separated file's bytes (UTF-8, header first).
    static QByteArray csv(qint64 records);
    // The table as the CSV import builds it.
    static Workbook workbook(qint64 records);
};

} // namespace zavovoz
