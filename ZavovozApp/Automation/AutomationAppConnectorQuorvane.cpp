#include "Automation/AutomationAppConnector.h"

#include "Automation/AutomationAppConnectorError.h"
#include "Automation/AutomationHTTPRequestError.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace zavovoz {

namespace {

using ConnectorKind = AutomationAppConnectorError::Kind;
using Registry = AutomationAppRegistry;

constexpr char quorvaneDefaultBaseURL[] = "https://api.quorvane.com";

[[noreturn]] void quorvaneFail(ConnectorKind kind, const QString& label = {})
{
    throw AutomationAppConnectorError(kind, label);
}

std::optional<QString> quorvaneInput(const AutomationAppConnector::InputValues& values, const QString& id)
{
    const auto found = values.constFind(id);
    if (found == values.constEnd())
        return std::nullopt;
    return *found;
}

QList<AutomationHTTPRenderedHeader> quorvaneHeaders(AutomationHTTPMethod method, const QString& apiKey)
{
    QList<AutomationHTTPRenderedHeader> headers { { QStringLiteral("Authorization"),
        QStringLiteral("Bearer ") + apiKey } };
    if (method == AutomationHTTPMethod::post)
        headers.append({ QStringLiteral("Content-Type"), QStringLiteral("application/json") });
    headers.append({ QStringLiteral("Accept"), QStringLiteral("application/json") });
    return headers;
}

bool quorvaneGiven(const AutomationAppConnector::InputValues& values, const QString& id)
{
    return AutomationAppConnector::optionalTextInput(quorvaneInput(values, id)).has_value();
}

QJsonObject quorvaneFilterBody(const AutomationAppConnector::InputValues& values, QJsonObject body);

QJsonObject quorvaneCompanySearchBody(
    AutomationAppConnector::QuorvaneAction action, const AutomationAppConnector::InputValues& values)
{
    using Connector = AutomationAppConnector;
    bool filterMode = false;
    if (action == Connector::QuorvaneAction::companySearch) {
        const std::optional<QString> mode
            = Connector::optionalTextInput(quorvaneInput(values, Registry::searchModeInputID));
        if (mode == Registry::searchModeMany)
            filterMode = true;
        else if (mode != Registry::searchModeSingle) {
            for (const QString& id : Registry::companySearchFilterInputIDs())
                filterMode = filterMode || quorvaneGiven(values, id);
        }
    }
    QJsonObject body;
    if (const std::optional<QString> country
        = Connector::optionalTextInput(quorvaneInput(values, Registry::countryInputID)))
        body.insert(QStringLiteral("country"), *country);
    if (!filterMode) {
        const QString& queryID = action == Connector::QuorvaneAction::enrichCompany ? Registry::companyNameInputID
                                                                                    : Registry::queryInputID;
        const std::optional<QString> query = Connector::optionalTextInput(quorvaneInput(values, queryID));
        if (!query)
            quorvaneFail(ConnectorKind::missingRequiredInput, QStringLiteral("Name or org number"));
        body.insert(QStringLiteral("query"), *query);
        return body;
    }
    return quorvaneFilterBody(values, body);
}

// Revenue, head count, the exclusions, the order and the page of a filter search.
void quorvaneFilterAmounts(const AutomationAppConnector::InputValues& values, QJsonObject& body)
{
    using Connector = AutomationAppConnector;
    const struct {
        const QString& id;
        const char* label;
        const char* key;
    } numbers[] = {
        { Registry::minRevenueInputID, "Minimum revenue", "min_revenue" },
        { Registry::maxRevenueInputID, "Maximum revenue", "max_revenue" },
    };
    for (const auto& number : numbers) {
        if (const std::optional<QJsonValue> value
            = Connector::nonNegativeNumberInput(quorvaneInput(values, number.id), QString::fromLatin1(number.label)))
            body.insert(QLatin1String(number.key), *value);
    }
    const struct {
        const QString& id;
        const char* label;
        const char* key;
    } counts[] = {
        { Registry::minEmployeesInputID, "Minimum employees", "min_employees" },
        { Registry::maxEmployeesInputID, "Maximum employees", "max_employees" },
    };
    for (const auto& count : counts) {
        if (const std::optional<qint64> value
            = Connector::nonNegativeIntegerInput(quorvaneInput(values, count.id), QString::fromLatin1(count.label)))
            body.insert(QLatin1String(count.key), *value);
    }
    if (const std::optional<bool> value = Connector::booleanInput(
            quorvaneInput(values, Registry::excludeHoldingInputID), QStringLiteral("Exclude holding")))
        body.insert(QStringLiteral("exclude_holding"), *value);
    if (const std::optional<bool> value
        = Connector::booleanInput(quorvaneInput(values, Registry::excludeENKInputID), QStringLiteral("Exclude ENK")))
        body.insert(QStringLiteral("exclude_enk"), *value);
    if (const std::optional<QString> value
        = Connector::optionalTextInput(quorvaneInput(values, Registry::sortByInputID)))
        body.insert(QStringLiteral("sort_by"), *value);
    if (const std::optional<QString> value
        = Connector::optionalTextInput(quorvaneInput(values, Registry::sortDirectionInputID)))
        body.insert(QStringLiteral("sort_direction"), *value);
    if (const std::optional<qint64> limit
        = Connector::nonNegativeIntegerInput(quorvaneInput(values, Registry::limitInputID), QStringLiteral("Limit"))) {
        if (*limit == 0)
            quorvaneFail(ConnectorKind::invalidInput, QStringLiteral("Limit"));
        body.insert(QStringLiteral("limit"), std::min<qint64>(*limit, 100));
    }
    if (const std::optional<qint64> offset
        = Connector::nonNegativeIntegerInput(quorvaneInput(values, Registry::offsetInputID), QStringLiteral("Offset")))
        body.insert(QStringLiteral("offset"), *offset);
}

// The filter inputs in their order; the first refused one ends the request.
QJsonObject quorvaneFilterBody(const AutomationAppConnector::InputValues& values, QJsonObject body)
{
    using Connector = AutomationAppConnector;
    const QStringList industries
        = Connector::listInput(quorvaneInput(values, Registry::industriesInputID), QStringLiteral("Industries"));
    if (!industries.isEmpty())
        body.insert(QStringLiteral("industries"), QJsonArray::fromStringList(industries));
    if (const std::optional<QString> name
        = Connector::optionalTextInput(quorvaneInput(values, Registry::locationNameInputID))) {
        const QString type = Connector::optionalTextInput(quorvaneInput(values, Registry::locationTypeInputID))
                                 .value_or(QStringLiteral("city"));
        static const QStringList types { QStringLiteral("city"), QStringLiteral("municipality"),
            QStringLiteral("county"), QStringLiteral("region") };
        if (!types.contains(type))
            quorvaneFail(ConnectorKind::invalidInput, QStringLiteral("Location type"));
        QJsonObject location { { QStringLiteral("type"), type }, { QStringLiteral("name"), *name } };
        if (const std::optional<QString> country
            = Connector::optionalTextInput(quorvaneInput(values, Registry::locationCountryInputID)))
            location.insert(QStringLiteral("country"), *country);
        body.insert(QStringLiteral("locations"), QJsonArray { location });
    }
    if (const std::optional<QJsonArray> locations
        = Connector::jsonArrayInput(quorvaneInput(values, Registry::locationsInputID), QStringLiteral("Locations")))
        body.insert(QStringLiteral("locations"), *locations);
    quorvaneFilterAmounts(values, body);
    for (const char* key :
        { "industries", "locations", "min_revenue", "max_revenue", "min_employees", "max_employees" }) {
        if (body.contains(QLatin1String(key)))
            return body;
    }
    quorvaneFail(ConnectorKind::missingRequiredInput, QStringLiteral("search filter"));
}

QJsonObject quorvaneEnrichmentBody(const AutomationAppConnector::InputValues& values)
{
    using Connector = AutomationAppConnector;
    QStringList items;
    try {
        items = Connector::listInput(quorvaneInput(values, Registry::outputInputID), QStringLiteral("Output"));
    } catch (const AutomationAppConnectorError&) {
        items.clear();
    }
    QStringList kinds;
    const auto addKind = [&kinds](const QString& kind) {
        if (!kinds.contains(kind))
            kinds.append(kind);
    };
    for (const QString& item : std::as_const(items)) {
        const QString lower = item.toLower();
        if (lower == QLatin1String("both")) {
            addKind(QStringLiteral("email"));
            addKind(QStringLiteral("phone"));
        } else if (lower == QLatin1String("email") || lower == QLatin1String("phone")) {
            addKind(lower);
        }
    }
    if (kinds.isEmpty())
        quorvaneFail(ConnectorKind::missingRequiredInput, QStringLiteral("Output"));
    const auto text = [&values](const QString& id) { return Connector::optionalTextInput(quorvaneInput(values, id)); };
    QJsonObject row { { QStringLiteral("company_name"), text(Registry::companyNameInputID).value_or(QString()) },
        { QStringLiteral("country_code"), text(Registry::countryCodeInputID).value_or(QString()) },
        { QStringLiteral("person_name"), text(Registry::personNameInputID).value_or(QString()) } };
    if (const std::optional<QString> role = text(Registry::roleInputID))
        row.insert(QStringLiteral("role"), *role);
    if (const std::optional<QString> website = text(Registry::companyWebsiteInputID))
        row.insert(QStringLiteral("company_website"), *website);
    if (const std::optional<QString> number = text(Registry::companyOrgNumberInputID))
        row.insert(QStringLiteral("company_org_number"), *number);
    QJsonObject body { { QStringLiteral("output"), QJsonArray::fromStringList(kinds) },
        { QStringLiteral("rows"), QJsonArray { row } } };
    if (const std::optional<QString> webhook = text(Registry::webhookURLInputID))
        body.insert(QStringLiteral("webhook_url"), *webhook);
    if (const std::optional<QString> source = text(Registry::sourceInputID))
        body.insert(QStringLiteral("source"), *source);
    return body;
}

QString quorvaneRadarFeedURL(const AutomationAppConnector::InputValues& values)
{
    using Connector = AutomationAppConnector;
    QList<QPair<QString, QString>> items;
    if (const std::optional<qint64> limit
        = Connector::nonNegativeIntegerInput(quorvaneInput(values, Registry::limitInputID), QStringLiteral("Limit"))) {
        if (*limit == 0)
            quorvaneFail(ConnectorKind::invalidInput, QStringLiteral("Limit"));
        items.append({ QStringLiteral("limit"), QString::number(std::min<qint64>(*limit, 100)) });
    }
    const std::pair<const QString&, const char*> texts[]
        = { { Registry::cursorInputID, "cursor" }, { Registry::signalTypeInputID, "signal_type" },
              { Registry::orgNumberInputID, "org_number" }, { Registry::sinceInputID, "since" } };
    for (const auto& [id, key] : texts) {
        if (const std::optional<QString> value = Connector::optionalTextInput(quorvaneInput(values, id)))
            items.append({ QString::fromLatin1(key), *value });
    }
    const QString base = Connector::quorvaneURL(u"/api/v1/radar/feed");
    if (items.isEmpty())
        return base;
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid())
        throw AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::invalidURL);
    QUrlQuery query;
    for (const auto& [key, value] : std::as_const(items))
        query.addQueryItem(
            QString::fromUtf8(QUrl::toPercentEncoding(key)), QString::fromUtf8(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    if (!url.isValid())
        throw AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::invalidURL);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

AutomationAppConnector::QuorvaneAction AutomationAppConnector::quorvaneAction(QStringView actionID)
{
    if (actionID == Registry::companySearchActionID)
        return QuorvaneAction::companySearch;
    if (actionID == Registry::enrichCompanyActionID)
        return QuorvaneAction::enrichCompany;
    if (actionID == Registry::startEnrichmentActionID)
        return QuorvaneAction::startEnrichment;
    if (actionID == Registry::checkEnrichmentJobActionID)
        return QuorvaneAction::checkEnrichmentJob;
    if (actionID == Registry::radarFeedActionID)
        return QuorvaneAction::radarFeed;
    if (actionID == Registry::radarSubscriptionsActionID)
        return QuorvaneAction::radarSubscriptions;
    quorvaneFail(ConnectorKind::unknownAction);
}

QString AutomationAppConnector::quorvaneURL(QStringView path)
{
    QString base = TextServices::trimmed(qEnvironmentVariable(quorvaneBaseURLVariable));
    if (base.isEmpty())
        base = QString::fromLatin1(quorvaneDefaultBaseURL);
    qsizetype start = 0;
    qsizetype end = base.size();
    while (start < end && base.at(start) == u'/')
        ++start;
    while (end > start && base.at(end - 1) == u'/')
        --end;
    return base.mid(start, end - start) + path.toString();
}

AutomationHTTPRequest AutomationAppConnector::quorvaneRequest(
    QuorvaneAction action, const InputValues& inputValues, const QString& apiKey)
{
    AutomationHTTPRequest request;
    switch (action) {
    case QuorvaneAction::companySearch:
    case QuorvaneAction::enrichCompany:
        request.method = AutomationHTTPMethod::post;
        request.url = quorvaneURL(u"/api/v1/companies/search");
        request.body = jsonText(quorvaneCompanySearchBody(action, inputValues));
        break;
    case QuorvaneAction::startEnrichment:
        request.method = AutomationHTTPMethod::post;
        request.url = quorvaneURL(u"/api/v1/enrichment");
        request.body = jsonText(quorvaneEnrichmentBody(inputValues));
        break;
    case QuorvaneAction::checkEnrichmentJob: {
        const std::optional<QString> jobID = optionalTextInput(quorvaneInput(inputValues, Registry::jobIDInputID));
        if (!jobID)
            quorvaneFail(ConnectorKind::missingRequiredInput, QStringLiteral("Job ID"));
        // The id comes from record data or another service's answer: it stays one path segment
        // ("/" encoded too), and a bare dot segment would climb to another route.
        if (*jobID == QLatin1String(".") || *jobID == QLatin1String(".."))
            quorvaneFail(ConnectorKind::invalidInput, QStringLiteral("Job ID"));
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(*jobID, "!$&'()*+,;=:@"));
        request.url = quorvaneURL(u"/api/v1/enrichment/") + (encoded.isEmpty() ? *jobID : encoded);
        break;
    }
    case QuorvaneAction::radarFeed:
        request.url = quorvaneRadarFeedURL(inputValues);
        break;
    case QuorvaneAction::radarSubscriptions:
        request.url = quorvaneURL(u"/api/v1/radar/subscriptions");
        break;
    }
    request.headers = quorvaneHeaders(request.method, apiKey);
    return request;
}

std::optional<qint64> AutomationAppConnector::decimalIntegerInput(QStringView text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> AutomationAppConnector::optionalTextInput(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = TextServices::trimmed(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QStringList AutomationAppConnector::listInput(const std::optional<QString>& text, const QString& label)
{
    const std::optional<QString> trimmed = optionalTextInput(text);
    if (!trimmed)
        return {};
    QStringList pieces;
    if (trimmed->startsWith(QLatin1Char('['))) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(trimmed->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            quorvaneFail(ConnectorKind::invalidJSON, label);
        for (const QJsonValue& element : document.array()) {
            if (!element.isString())
                quorvaneFail(ConnectorKind::invalidJSON, label);
            pieces.append(element.toString());
        }
    } else {
        QString current;
        for (const QChar c : *trimmed) {
            if (c == u',' || c == u';' || c == u'\n') {
                pieces.append(current);
                current.clear();
            } else {
                current.append(c);
            }
        }
        pieces.append(current);
    }
    QStringList items;
    for (const QString& piece : std::as_const(pieces)) {
        const QString item = TextServices::trimmed(piece);
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

std::optional<QJsonArray> AutomationAppConnector::jsonArrayInput(
    const std::optional<QString>& text, const QString& label)
{
    const std::optional<QString> trimmed = optionalTextInput(text);
    if (!trimmed)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        quorvaneFail(ConnectorKind::invalidJSON, label);
    return document.array();
}

std::optional<QJsonValue> AutomationAppConnector::nonNegativeNumberInput(
    const std::optional<QString>& text, const QString& label)
{
    const std::optional<QString> trimmed = optionalTextInput(text);
    if (!trimmed)
        return std::nullopt;
    if (const std::optional<qint64> integer = decimalIntegerInput(*trimmed)) {
        if (*integer < 0)
            quorvaneFail(ConnectorKind::invalidInput, label);
        return QJsonValue(*integer);
    }
    // Not finite cannot be written as JSON, so it is refused like any unusable number.
    const std::optional<double> number = NumberText::parseFinite(*trimmed);
    if (!number || *number < 0)
        quorvaneFail(ConnectorKind::invalidInput, label);
    return QJsonValue(*number);
}

std::optional<qint64> AutomationAppConnector::nonNegativeIntegerInput(
    const std::optional<QString>& text, const QString& label)
{
    const std::optional<QString> trimmed = optionalTextInput(text);
    if (!trimmed)
        return std::nullopt;
    const std::optional<qint64> value = decimalIntegerInput(*trimmed);
    if (!value || *value < 0)
        quorvaneFail(ConnectorKind::invalidInput, label);
    return value;
}

std::optional<bool> AutomationAppConnector::booleanInput(const std::optional<QString>& text, const QString& label)
{
    const std::optional<QString> trimmed = optionalTextInput(text);
    if (!trimmed)
        return std::nullopt;
    const QString lower = trimmed->toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("yes") || lower == QLatin1String("1"))
        return true;
    if (lower == QLatin1String("false") || lower == QLatin1String("no") || lower == QLatin1String("0"))
        return false;
    quorvaneFail(ConnectorKind::invalidInput, label);
}

QString AutomationAppConnector::quorvaneFormattedInput(
    const AutomationAppActionDefinition& action, const InputValues& inputValues)
{
    std::optional<QStringList> shown;
    if (action.id == Registry::companySearchActionID) {
        const std::optional<QString> mode = optionalTextInput(quorvaneInput(inputValues, Registry::searchModeInputID));
        bool filterMode = mode == Registry::searchModeMany;
        if (!mode || (*mode != Registry::searchModeMany && *mode != Registry::searchModeSingle)) {
            for (const QString& id : Registry::companySearchFilterInputIDs())
                filterMode = filterMode || quorvaneGiven(inputValues, id);
        }
        shown = QStringList { Registry::searchModeInputID, Registry::countryInputID };
        if (filterMode)
            *shown << Registry::industriesInputID << Registry::locationsInputID << Registry::locationTypeInputID
                   << Registry::locationNameInputID << Registry::locationCountryInputID << Registry::minRevenueInputID
                   << Registry::maxRevenueInputID << Registry::minEmployeesInputID << Registry::maxEmployeesInputID
                   << Registry::excludeHoldingInputID << Registry::excludeENKInputID << Registry::sortByInputID
                   << Registry::sortDirectionInputID << Registry::limitInputID << Registry::offsetInputID;
        else
            *shown << Registry::queryInputID;
    }
    QStringList lines;
    for (const AutomationAppInputFieldDefinition& field : action.inputFields) {
        if (shown && !shown->contains(field.id))
            continue;
        if (const std::optional<QString> line = previewLine(field, inputValues))
            lines.append(*line);
    }
    return QStringLiteral("Quorvane\nRequest: ") + action.displayName + QLatin1Char('\n')
        + (lines.isEmpty() ? QStringLiteral("Inputs: none") : lines.join(QLatin1Char('\n')));
}

} // namespace zavovoz
