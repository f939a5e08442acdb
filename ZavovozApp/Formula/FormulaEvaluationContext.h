#pragma once
// What one evaluation may read beyond the formula's own table: the project's tables by id
// and, when the caller has loaded them, the record links. A value; the link function must
// be safe to call from any thread.

#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class LinkedRecordDisplaySource;

struct FormulaEvaluationContext {
    // (source record id, link field id) -> target record ids, or none for "no answer".
    using LinkedTargetRecordIDs = std::function<std::optional<QList<QUuid>>(const QUuid&, const QUuid&)>;

    QHash<QUuid, SpreadsheetSheet> sheetsByID;
    LinkedTargetRecordIDs linkedTargetRecordIDs; // empty when the links are not loaded

    FormulaEvaluationContext() = default;
    FormulaEvaluationContext(QHash<QUuid, SpreadsheetSheet> sheetsByID, LinkedTargetRecordIDs linkedTargetRecordIDs);

    // The shared context without tables and links.
    static const FormulaEvaluationContext& empty();
    // The tables keyed by id (a later table wins for a repeated id).
    static QHash<QUuid, SpreadsheetSheet> sheetsKeyedByID(const QList<SpreadsheetSheet>& sheets);
    // Link targets answered by a display source; its answer (even an empty list) is final.
    static LinkedTargetRecordIDs linkedTargetsFrom(std::shared_ptr<const LinkedRecordDisplaySource> source);
};

} // namespace zavovoz
