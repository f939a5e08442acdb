/*
 * Wraps a select cell's chosen option ids in a JSON object and reads them back, failing when the
 * key is missing.
 */
#include "Model/SelectCellValue.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

// Takes the list as given without removing repeats, so callers must pass each id once.
SelectCellValue::SelectCellValue(QList<QUuid> optionIDs)
    : optionIDs(std::move(optionIDs))
{
}

QJsonObject SelectCellValue::toJson() const
{
    return QJsonObject { { QStringLiteral("optionIDs"), WorkbookJsonFields::fromUuidList(optionIDs) } };
}

SelectCellValue SelectCellValue::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("SelectCellValue"));
    return SelectCellValue(
        WorkbookJsonFields::toUuidList(WorkbookJsonFields::required(object, "optionIDs"), QStringLiteral("optionIDs")));
}

} // namespace zavovoz
