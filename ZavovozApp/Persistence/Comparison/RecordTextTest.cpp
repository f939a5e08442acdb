#include "Persistence/Comparison/RecordTextTest.h"

#include "Support/TextServices.h"

namespace zavovoz {

bool RecordTextTest::comparesAsText(SheetColumnType type)
{
    return type != SheetColumnType::number && type != SheetColumnType::date && type != SheetColumnType::boolean
        && type != SheetColumnType::createdAt && type != SheetColumnType::updatedAt;
}

RecordTextTest::RecordTextTest(
    ViewFilterOperation operation, SheetColumnType type, TextEquality equality, QStringView value)
    : m_operation(operation)
    , m_type(type)
    , m_equality(equality)
    , m_viewTest(operation, type, value)
{
    if (equality == TextEquality::wholeText && comparesAsText(type)
        && (operation == ViewFilterOperation::equals || operation == ViewFilterOperation::notEquals))
        m_foldedWholeValue = TextServices::folded(TextServices::trimmedView(value));
}

bool RecordTextTest::matches(QStringView text) const
{
    if (m_foldedWholeValue) {
        const bool equal = TextServices::folded(TextServices::trimmedView(text)) == *m_foldedWholeValue;
        return m_operation == ViewFilterOperation::equals ? equal : !equal;
    }
    return m_viewTest.matches(text);
}

} // namespace zavovoz
