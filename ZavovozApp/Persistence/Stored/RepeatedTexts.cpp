#include "Persistence/Stored/RepeatedTexts.h"

namespace zavovoz {

namespace {

// Looked at this many times, a column must have found at least a quarter of its texts before,
// or its set is dropped: a column of unique values then costs a few thousand entries only.
constexpr qsizetype trialLength = 4096;

} // namespace

QString RepeatedTexts::share(QString text)
{
    if (m_stopped || text.isEmpty())
        return text;
    ++m_looked;
    const auto seen = m_seen.constFind(text);
    if (seen != m_seen.cend()) {
        ++m_found;
        return *seen;
    }
    if (m_looked % trialLength == 0 && m_found * 4 < m_looked) {
        m_stopped = true;
        m_seen = QSet<QString>();
        return text;
    }
    m_seen.insert(text);
    return text;
}

} // namespace zavovoz
