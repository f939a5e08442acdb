/*
 * Prepares what an evaluation reads outside its own table: the tables keyed by id and a function
 * that answers record links.
 */
#include "Formula/FormulaEvaluationContext.h"

#include "Model/LinkedRecordDisplaySource.h"

namespace zavovoz {

FormulaEvaluationContext::FormulaEvaluationContext(
    QHash<QUuid, SpreadsheetSheet> sheetsByID, LinkedTargetRecordIDs linkedTargetRecordIDs)
    : sheetsByID(std::move(sheetsByID))
    , linkedTargetRecordIDs(std::move(linkedTargetRecordIDs))
{
}

const FormulaEvaluationContext& FormulaEvaluationContext::empty()
{
    static const FormulaEvaluationContext context;
    return context;
}

QHash<QUuid, SpreadsheetSheet> FormulaEvaluationContext::sheetsKeyedByID(const QList<SpreadsheetSheet>& sheets)
{
    QHash<QUuid, SpreadsheetSheet> byID;
    for (const SpreadsheetSheet& sheet : sheets)
        byID.insert(sheet.id(), sheet);
    return byID;
}

FormulaEvaluationContext::LinkedTargetRecordIDs FormulaEvaluationContext::linkedTargetsFrom(
    std::shared_ptr<const LinkedRecordDisplaySource> source)
{
    // Without a source the function itself is empty, so it must be tested before a call; calling
    // an empty std::function throws.
    if (!source)
        return {};
    // The captured shared pointer keeps the source alive as long as any copy of the function
    // exists.
    return [source](const QUuid& recordID, const QUuid& fieldID) -> std::optional<QList<QUuid>> {
        return source->linkedRecordIDs(recordID, fieldID);
    };
}

} // namespace zavovoz
