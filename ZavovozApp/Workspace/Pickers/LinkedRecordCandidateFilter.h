#pragma once
// The search of the linked-record picker: the candidates of one opening with their texts
// folded once, and the positions of those whose display name, else whose detail, contains a
// search text (trimmed; case-insensitive), in candidate order. A blank search keeps every
// candidate. Immutable once made: share it between threads; matches() runs on any thread.

#include "Model/LinkedRecordCandidate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <optional>

namespace zavovoz {

class LinkedRecordCandidateFilter {
public:
    explicit LinkedRecordCandidateFilter(QList<LinkedRecordCandidate> candidates);

    const QList<LinkedRecordCandidate>& candidates() const { return m_candidates; }
    // The position of the candidate with the id; none when there is none.
    std::optional<qsizetype> indexOf(const QUuid& id) const;
    // The positions that match `search`. With `cancelled`, a search that sees it set stops
    // and answers none (a newer search has made it useless).
    std::optional<QList<qsizetype>> matches(const QString& search, const std::atomic<bool>* cancelled = nullptr) const;

private:
    QList<LinkedRecordCandidate> m_candidates;
    QList<QString> m_foldedNames;
    QList<QString> m_foldedDetails;
    QHash<QUuid, qsizetype> m_indexByID;
};

} // namespace zavovoz
