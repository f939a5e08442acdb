#include "Workspace/Pickers/LinkedRecordCandidateFilter.h"

#include "Support/TextServices.h"

namespace zavovoz {

LinkedRecordCandidateFilter::LinkedRecordCandidateFilter(QList<LinkedRecordCandidate> candidates)
    : m_candidates(std::move(candidates))
{
    // Folding once here keeps a keystroke's search to plain substring scans.
    m_foldedNames.reserve(m_candidates.size());
    m_foldedDetails.reserve(m_candidates.size());
    m_indexByID.reserve(m_candidates.size());
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        const LinkedRecordCandidate& candidate = m_candidates.at(i);
        m_foldedNames.append(candidate.displayName.toCaseFolded());
        m_foldedDetails.append(candidate.detail.toCaseFolded());
        m_indexByID.insert(candidate.id, i);
    }
}

std::optional<qsizetype> LinkedRecordCandidateFilter::indexOf(const QUuid& id) const
{
    const auto found = m_indexByID.constFind(id);
    if (found == m_indexByID.cend())
        return std::nullopt;
    return *found;
}

std::optional<QList<qsizetype>> LinkedRecordCandidateFilter::matches(
    const QString& search, const std::atomic<bool>* cancelled) const
{
    const QString query = TextServices::trimmed(search).toCaseFolded();
    QList<qsizetype> positions;
    if (query.isEmpty()) {
        positions.reserve(m_candidates.size());
        for (qsizetype i = 0; i < m_candidates.size(); ++i)
            positions.append(i);
        return positions;
    }
    constexpr qsizetype cancelCheckInterval = 4096;
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        if (cancelled && i % cancelCheckInterval == 0 && cancelled->load(std::memory_order_relaxed))
            return std::nullopt;
        if (m_foldedNames.at(i).contains(query) || m_foldedDetails.at(i).contains(query))
            positions.append(i);
    }
    return positions;
}

} // namespace zavovoz
