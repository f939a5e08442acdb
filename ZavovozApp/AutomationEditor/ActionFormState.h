#pragma once
// Everything the action form edits, for every kind at once: the step's settings, what the
// connection setups type, whether the app connection of an app selection is known to be ready,
// whether a kind was chosen and the drawing flags. Switching kinds keeps the other kinds'
// settings, so switching back finds them. A value; main thread.

#include "Model/Automation/AutomationAIModel.h"
#include "Model/Automation/AutomationActionKind.h"
#include "Model/Automation/AutomationCreateRecordFieldMapping.h"
#include "Model/Automation/AutomationHTTPHeader.h"
#include "Model/Automation/AutomationHTTPMethod.h"
#include "Model/Automation/AutomationHTTPQueryParameter.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ActionFormState {
    QUuid draftActionID;
    AutomationActionKind kind = AutomationActionKind::updateField;
    std::optional<QUuid> targetTableID;
    std::optional<QUuid> targetRecordLinkFieldID;
    std::optional<QUuid> targetFieldID;
    QString valueTemplate;
    QString aiModelID = rawValue(AutomationAIModel::localGemma);
    QList<AutomationCreateRecordFieldMapping> createRecordMappings;
    AutomationHTTPMethod httpMethod = AutomationHTTPMethod::get;
    QList<AutomationHTTPHeader> httpHeaders;
    QList<AutomationHTTPQueryParameter> httpQueryParameters;
    QString httpBodyTemplate;
    QString appID;
    QString appActionID;
    QString appConnectionID;
    QMap<QString, QString> appInputValues;
    // What the connection setups type and show; never part of the draft.
    QString quorvaneAPIKey;
    std::optional<QString> quorvaneConnectionMessage;
    QString postHogProjectToken;
    QString postHogPersonalAPIKey;
    QString postHogProjectID;
    QString postHogRegion = QStringLiteral("eu");
    std::optional<QString> postHogConnectionMessage;
    std::optional<QString> redditUsername;
    std::optional<QString> redditConnectionMessage;
    bool redditNeedsReconnect = false;
    // A Reddit connect or disconnect runs; kept here since the setup is rebuilt while it runs.
    bool isRedditConnectionWorking = false;
    // A recorded connection status counts only while its key is the current selection's.
    QString appConnectionStatusKey;
    bool appConnectionIsConnected = false;
    bool isEditingAppConnection = false;
    bool isAppConnectionMenuHovered = false;
    bool isTestResponseHeaderHovered = false;
    // False while a new step waits for the person to pick what it does; never false again.
    bool hasChosenKind = false;
    bool isTestResponseExpanded = false;

    friend bool operator==(const ActionFormState&, const ActionFormState&) = default;
};

} // namespace zavovoz
