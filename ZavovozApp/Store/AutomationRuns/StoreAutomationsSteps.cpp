// Rendering a step's templates and HTTP request for a run, the outputs earlier steps offer, the
// step checks, and renaming an automation.

#include "Store/AutomationRuns/StoreAutomations.h"

#include "Automation/AutomationAppRegistry.h"
#include "Automation/AutomationHTTPRequestError.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Store/Context/StoreContext.h"
#include "Support/ZavovozError.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace zavovoz {

namespace {

// One template of a step for the run: with the trigger record's fields when the trigger's
// table holds its record, else without a record (a field token then fails). The date is read
// once per template.
QString renderStepText(const QString& text, const AutomationRunTrigger& trigger,
    const QHash<AutomationRunContextKey, QString>& outputs,
    const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook)
{
    const AutomationTemplateRenderer renderer;
    const std::optional<qsizetype> tableIndex = workbook.indexOfSheet(trigger.tableID);
    if (tableIndex) {
        const SpreadsheetSheet& table = workbook.sheets().at(*tableIndex);
        const qsizetype position = table.recordIDs().indexOf(trigger.recordID);
        if (position >= 0) {
            const qint64 row = position + 1 + (table.usesHeaderRow() ? 1 : 0);
            QString rendered = renderer.renderFields(text, table, row);
            rendered = renderer.renderToday(rendered, QDateTime::currentDateTime());
            rendered = renderer.renderWebhookPayload(rendered, triggerOutputs);
            return renderer.renderStepOutputs(rendered, outputs);
        }
    }
    AutomationRunContext context;
    context.outputs = outputs;
    context.triggerOutputs = triggerOutputs;
    return renderer.renderWithoutRecord(text, context);
}

} // namespace

std::optional<QString> StoreAutomations::renderAutomationTemplate(const AutomationAction& action,
    const AutomationRunTrigger& trigger, const QHash<AutomationRunContextKey, QString>& outputs,
    const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook)
{
    const QString rendered = renderStepText(action.valueTemplate, trigger, outputs, triggerOutputs, workbook).trimmed();
    if (rendered.isEmpty())
        return std::nullopt;
    return rendered;
}

std::optional<AutomationHTTPRequest> StoreAutomations::renderAutomationHTTPRequest(const AutomationAction& action,
    const AutomationRunTrigger& trigger, const QHash<AutomationRunContextKey, QString>& outputs,
    const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs, const Workbook& workbook)
{
    const auto render
        = [&](const QString& text) { return renderStepText(text, trigger, outputs, triggerOutputs, workbook); };
    const QString urlText = render(action.valueTemplate).trimmed();
    if (urlText.isEmpty())
        return std::nullopt;
    AutomationHTTPRequest request;
    request.method = action.httpMethod;
    for (const AutomationHTTPHeader& header : action.httpHeaders) {
        const QString name = header.name.trimmed();
        if (name.isEmpty())
            continue;
        request.headers.append({ name, render(header.valueTemplate) });
    }
    QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid())
        throw AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::invalidURL);
    QList<std::pair<QString, QString>> items;
    for (const AutomationHTTPQueryParameter& parameter : action.httpQueryParameters) {
        const QString name = parameter.name.trimmed();
        if (name.isEmpty() && parameter.valueTemplate.trimmed().isEmpty())
            continue;
        items.append({ name, render(parameter.valueTemplate) });
    }
    if (!items.isEmpty()) {
        // The URL's own items first, then the step's; repeated names all stay. Delimiters in
        // a rendered name or value are data, so each is encoded whole.
        QStringList pairs;
        if (url.hasQuery() && !url.query(QUrl::FullyEncoded).isEmpty())
            pairs.append(url.query(QUrl::FullyEncoded));
        for (const auto& [name, value] : std::as_const(items))
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
        if (!url.isValid())
            throw AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::invalidURL);
    }
    request.url = url.toString(QUrl::FullyEncoded);
    request.body = action.httpMethod == AutomationHTTPMethod::post ? render(action.httpBodyTemplate) : QString();
    return request;
}

std::optional<QString> StoreAutomations::automationAppActionTitle(const AutomationAction& action)
{
    const QString appID = AutomationAppRegistry::resolvedAppID(action.appID);
    const std::optional<AutomationAppDefinition> app = AutomationAppRegistry::app(appID);
    if (!app)
        return std::nullopt;
    const QString actionID = AutomationAppRegistry::resolvedActionID(appID, action.appActionID);
    const std::optional<AutomationAppActionDefinition> definition = AutomationAppRegistry::action(appID, actionID);
    if (!definition)
        return std::nullopt;
    return app->displayName + QStringLiteral(" - ") + definition->displayName;
}

QString StoreAutomations::localizedErrorMessage(const std::exception_ptr& error, const QString& fallback)
{
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const ZavovozError& typed) {
        return typed.description();
    } catch (...) {
        return fallback;
    }
}

// --- step output options and step checks ---

QList<AutomationActionOutputOption> StoreAutomations::actionOutputOption(
    qint64 position, const AutomationAction& action, const Automation& automation)
{
    AutomationActionOutputOption option;
    option.actionID = action.id;
    option.key = AutomationStepOutputKey::response;
    option.actionIndex = position + 1;
    option.actionKind = action.kind;
    option.actionTitle = title(action.kind);
    option.systemImage = systemImage(action.kind);
    const AutomationActionTestOutput* newest = nullptr;
    for (const AutomationActionTestOutput& output : automation.testOutputs) {
        if (output.actionID == action.id && (!newest || output.createdAt > newest->createdAt))
            newest = &output;
    }
    if (newest)
        option.sampleValue = newest->value;
    if (action.kind == AutomationActionKind::app) {
        option.appID = action.appID;
        option.appActionID = action.appActionID;
    }
    return { option };
}

QList<AutomationActionOutputOption> StoreAutomations::configuredActions(
    const Automation& automation, const std::optional<QUuid>& actionID)
{
    QList<AutomationAction> steps = automation.resolvedActions();
    if (actionID) {
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps.at(i).id == *actionID) {
                steps.resize(i);
                break;
            }
        }
    }
    QList<AutomationActionOutputOption> options;
    for (qsizetype position = 0; position < steps.size(); ++position)
        options += actionOutputOption(position, steps.at(position), automation);
    return options;
}

bool StoreAutomations::requestRequiresLocalAI(const AppAutomationRunRequest& request)
{
    for (const Automation& automation : request.automations) {
        for (const AutomationAction& action : automation.resolvedActions()) {
            if (action.kind == AutomationActionKind::useAI)
                return true;
        }
    }
    return false;
}

bool StoreAutomations::isWorkbookActionKind(AutomationActionKind kind)
{
    return kind == AutomationActionKind::updateField || kind == AutomationActionKind::createRecord
        || kind == AutomationActionKind::browseWeb;
}

// --- renaming ---

void StoreAutomations::renameAutomation(const QUuid& id, const QString& name, const QString& statusText)
{
    if (!m_store.ensureCanEdit())
        return;
    const QList<Automation> current = m_store.workbook().automations();
    const auto found = std::find_if(
        current.cbegin(), current.cend(), [&id](const Automation& automation) { return automation.id == id; });
    if (found == current.cend())
        return;
    const qsizetype index = found - current.cbegin();
    // Three assignments, each one workbook change, as the name, the time and the order change.
    const auto change = [this, index](const std::function<void(Automation&)>& edit) {
        Workbook workbook = m_store.workbook();
        QList<Automation> automations = workbook.automations();
        edit(automations[index]);
        workbook.setAutomations(automations);
        m_store.setWorkbook(workbook);
    };
    change([&name](Automation& automation) {
        automation.name = name.isEmpty() ? QStringLiteral("Untitled automation") : name;
    });
    change([](Automation& automation) { automation.updatedAt = QDateTime::currentDateTimeUtc(); });
    Workbook workbook = m_store.workbook();
    workbook.setAutomations(ProjectReader::normalizedAutomationOrder(workbook.automations()));
    m_store.setWorkbook(workbook);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(statusText);
}

} // namespace zavovoz
