#pragma once
// One view filter or automation condition's rule prepared for its value, for testing many
// records' comparison texts: the view rule, or the whole-text equality that automation
// conditions apply to text-like fields. What RecordFilterClause::textMatches and the
// connection's zavovoz_view_match compute. A value; any thread.

#include "Model/SheetColumnType.h"
#include "Model/ViewFilterOperation.h"
#include "Model/ViewFilterTest.h"
#include "Persistence/Comparison/TextEquality.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

class RecordTextTest {
public:
    RecordTextTest(ViewFilterOperation operation, SheetColumnType type, TextEquality equality, QStringView value);

    bool matches(QStringView text) const;
    // matches() of stored UTF-8 text; `buffer` is reused for the text that must be decoded.
    bool matchesUtf8(QByteArrayView text, QString& buffer) const;
    // Whether a field of `type` compares its texts as text (not as numbers, days or flags).
    static bool comparesAsText(SheetColumnType type);

    ViewFilterOperation operation() const { return m_operation; }
    SheetColumnType type() const { return m_type; }
    TextEquality equality() const { return m_equality; }

private:
    ViewFilterOperation m_operation;
    SheetColumnType m_type;
    TextEquality m_equality;
    ViewFilterTest m_viewTest;
    std::optional<QString> m_foldedWholeValue; // set where whole-text equality applies
    // The value lower-cased, where the rule asks whether a text holds it and it is ASCII.
    std::optional<QByteArray> m_asciiNeedle;
};

} // namespace zavovoz
