#pragma once
// One step of an automation: a kind and one flat set of settings covering every kind (target,
// main template, created record's values, HTTP request, AI model, app); a step uses only the
// settings of its kind. A value; any thread.

#include "Model/Automation/AutomationAIModel.h"
#include "Model/Automation/AutomationActionKind.h"
#include "Model/Automation/AutomationCreateRecordFieldMapping.h"
#include "Model/Automation/AutomationHTTPHeader.h"
#include "Model/Automation/AutomationHTTPMethod.h"
#include "Model/Automation/AutomationHTTPQueryParameter.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationAction {
    QUuid id;
    AutomationActionKind kind = AutomationActionKind::updateField;
    std::optional<QUuid> targetTableID; // updateField and createRecord: the table written to
    // updateField: a link field of the trigger record leading to the record to update; absent
    // means the trigger record itself.
    std::optional<QUuid> targetRecordLinkFieldID;
    std::optional<QUuid> targetFieldID; // updateField: the field written
    // The value written, the URL of a request, the prompt, the notification message.
    QString valueTemplate;
    QString aiModelID = rawValue(AutomationAIModel::localGemma);
    bool isSelected = false; // false for the placeholder of a new automation
    QList<AutomationCreateRecordFieldMapping> createRecordMappings;
    AutomationHTTPMethod httpMethod = AutomationHTTPMethod::get;
    QList<AutomationHTTPHeader> httpHeaders;
    QList<AutomationHTTPQueryParameter> httpQueryParameters;
    QString httpBodyTemplate;
    QString appID; // empty: the catalogue's default app
    QString appActionID; // empty: the app's default action
    QString appConnectionID; // empty: the app's default connection
    QMap<QString, QString> appInputValues; // input field id to value (or template)

    // A default step (update field, nothing set, not selected) with a fresh identifier.
    static AutomationAction make();

    // A target field, a visible main template, any created-record mapping, a query parameter
    // with a visible name or value, a visible app, app action or input value.
    static bool hasConfiguration(const std::optional<QUuid>& targetFieldID, const QString& valueTemplate,
        const QList<AutomationCreateRecordFieldMapping>& createRecordMappings,
        const QList<AutomationHTTPQueryParameter>& httpQueryParameters, const QString& appID,
        const QString& appActionID, const QMap<QString, QString>& appInputValues);
    bool hasConfiguration() const;

    // The raw text of the model the text names, the local model for any other text.
    static QString resolvedAIModelID(const QString& modelID);

    // The same step with its three target identifiers cleared unless it writes a table
    // (updateField, createRecord).
    AutomationAction normalized() const;

    // The three target identifiers are left out when absent; every other key is written.
    QJsonObject toJson() const;
    // Every key may be missing or null and takes its default; a missing "isSelected" is
    // hasConfiguration of the decoded step.
    static AutomationAction fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationAction&, const AutomationAction&) = default;
};

} // namespace zavovoz
