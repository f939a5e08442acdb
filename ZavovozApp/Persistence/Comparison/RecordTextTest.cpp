#include "Persistence/Comparison/RecordTextTest.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Support/TextServices.h"

#include <algorithm>
#include <string_view>

namespace zavovoz {

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

} // namespace

bool RecordTextTest::comparesAsText(SheetColumnType type) { return valueKind(type) == FieldValueKind::text; }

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
    const QStringView needle = TextServices::trimmedView(value);
    const bool holds = operation == ViewFilterOperation::contains || operation == ViewFilterOperation::notContains;
    if (!m_foldedWholeValue && holds && !needle.isEmpty() && isAscii(needle)) {
        QByteArray lower;
        lower.reserve(needle.size());
        for (const QChar c : needle)
            lower.append(asciiLower(char(c.unicode())));
        m_asciiNeedle = lower;
    }
}

bool RecordTextTest::matchesUtf8(QByteArrayView text, QString& buffer) const
{
    if (m_asciiNeedle) {
        // Between ASCII texts, holding the value ignoring case is holding it lower-cased, as
        // the view rule finds; the trimmed value starts and ends with what trimming keeps, so
        // it is found in the text exactly where it is found in the trimmed text. The text is
        // lower-cased once, then searched as bytes.
        char local[256];
        QByteArray wide;
        char* lower = local;
        if (text.size() > qsizetype(sizeof(local))) {
            wide.resize(text.size());
            lower = wide.data();
        }
        uchar highBits = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            highBits |= uchar(c);
            lower[i] = asciiLower(c);
        }
        if (highBits < 0x80) {
            const bool found = std::string_view(lower, size_t(text.size()))
                                   .find(std::string_view(m_asciiNeedle->constData(), size_t(m_asciiNeedle->size())))
                != std::string_view::npos;
            return m_operation == ViewFilterOperation::contains ? found : !found;
        }
    }
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        buffer = QString::fromUtf8(text);
        return matches(buffer);
    }
    // ASCII widens to UTF-16 one byte a character, without an allocation once the buffer has grown.
    buffer.resize(text.size());
    QChar* out = buffer.data();
    for (const char c : text)
        *out++ = QChar(uchar(c));
    return matches(buffer);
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
