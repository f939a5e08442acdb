/*
 * Writes the workbook under the one key "workbook" and reads it back; the root must be an object
 * that has this key, otherwise no workbook is decoded.
 */
#include "Model/SpreadsheetDocument.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

QJsonObject SpreadsheetDocument::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("workbook"), workbook.toJson());
    return json;
}

SpreadsheetDocument SpreadsheetDocument::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("document"));
    return SpreadsheetDocument { Workbook::fromJson(WorkbookJsonFields::required(object, "workbook")) };
}

} // namespace zavovoz
