/*
 * Renders an app step's input templates into final texts for one trigger record, and turns
 * response text into JSON values or readable text. The input part locates the record's row first,
 * then sends each defined field through four render passes in turn; a missing record or a blank
 * required field ends the whole call with a connector error. The response part is a chain: text is
 * parsed, objects and arrays are printed indented, and other values go to the scalar writer.
 */
#include "Automation/AutomationAppRegistry.h"

#include "Automation/AutomationAppConnectorError.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Support/TextServices.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zavovoz {

namespace {

// One value as the compact JSON writer writes it inside an array.
QString inputsCompactJson(const QJsonValue& value)
{
    // The value is wrapped to make a document, then the outer brackets are cut off: 3.5 is written
    // as [3.5] and returned as 3.5.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QHash<QString, QString> AutomationAppRegistry::renderedInputValues(const AutomationAction& action,
    const AutomationAppActionDefinition& definition, const AutomationRunTrigger& trigger,
    const QHash<AutomationRunContextKey, QString>& stepOutputs,
    const QHash<AutomationTriggerOutputSource, QString>& webhookPayload, const Workbook& workbook)
{
    const std::optional<qsizetype> sheet = workbook.indexOfSheet(trigger.tableID);
    if (!sheet)
        throw AutomationAppConnectorError(AutomationAppConnectorError::Kind::missingTriggerRecord);
    const SpreadsheetSheet& table = workbook.sheets().at(*sheet);
    const qsizetype position = table.recordIDs().indexOf(trigger.recordID);
    if (position < 0)
        throw AutomationAppConnectorError(AutomationAppConnectorError::Kind::missingTriggerRecord);
    // Rows count from 1 and a header takes the first: the record at position 0 is on row 2 with a
    // header, on row 1 without.
    const qint64 row = position + 1 + (table.usesHeaderRow() ? 1 : 0);

    const AutomationTemplateRenderer renderer;
    // Read once, so all fields of the step render against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    QHash<QString, QString> values;
    for (const AutomationAppInputFieldDefinition& field : definition.inputFields) {
        QString text = renderer.renderFields(action.appInputValues.value(field.id), table, row);
        text = renderer.renderToday(text, now);
        text = renderer.renderWebhookPayload(text, webhookPayload);
        text = renderer.renderStepOutputs(text, stepOutputs);
        const QString trimmed = TextServices::trimmed(text);
        if (trimmed.isEmpty()) {
            if (field.isRequired)
                throw AutomationAppConnectorError(AutomationAppConnectorError::Kind::missingRequiredInput, field.label);
            // A blank optional field gets no entry at all, so it shows as a missing key and not as
            // an empty text.
            continue;
        }
        values.insert(field.id, trimmed);
    }
    return values;
}

std::optional<QJsonValue> AutomationAppRegistry::responseJSONValue(QStringView text)
{
    const QString trimmed = TextServices::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Wrapped in an array so that a bare number, Boolean, text or null parses too.
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + trimmed.toUtf8() + QByteArray("]"), &error);
    // The size check turns away text that only parses because of the wrapping: 1,2 becomes an
    // array of two.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

std::optional<QString> AutomationAppRegistry::prettyResponseText(QStringView text)
{
    const std::optional<QJsonValue> value = responseJSONValue(text);
    if (!value)
        return std::nullopt;
    if (value->isObject() || value->isArray()) {
        const QJsonDocument document
            = value->isObject() ? QJsonDocument(value->toObject()) : QJsonDocument(value->toArray());
        return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
    }
    return jsonScalarText(*value);
}

QString AutomationAppRegistry::jsonScalarText(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isString()) {
        QString escaped = value.toString();
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too.
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return inputsCompactJson(value);
}

} // namespace zavovoz
