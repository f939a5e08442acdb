#pragma once
// One view filter rule read once for its value, then asked of many comparison texts: the
// rule of ViewRowRules::filterTextMatches, which is this test made for one text.
// A value; any thread.

#include "Model/SheetColumnType.h"
#include "Model/ViewFilterOperation.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace zavovoz {

class ViewFilterTest {
public:
    ViewFilterTest(ViewFilterOperation operation, SheetColumnType type, QStringView value);

    // The rule on one comparison text, trimmed here.
    bool matches(QStringView cellText) const;

private:
    bool containsValue(QStringView left) const;
    bool equalsValue(QStringView left) const;
    bool orders(QStringView left) const;
    int compareWithValue(QStringView left) const;

    ViewFilterOperation m_operation;
    SheetColumnType m_type;
    QString m_value; // trimmed
    QString m_foldedValue;
    std::optional<QByteArray> m_asciiLowerValue; // the value lower-cased, when it is ASCII
    std::optional<double> m_readableValue; // the value as the column's number, date or boolean
    std::optional<qint64> m_dayStart;
    std::optional<qint64> m_dayEnd;
};

} // namespace zavovoz
