#include "AppServices/Analytics/AnalyticsEventFilter.h"

#include "Support/TextServices.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>
#include <initializer_list>

namespace zavovoz {

namespace {

const QString screenEvent = QStringLiteral("$screen");
const QString installEvent = QStringLiteral("Application Installed");
const QString exceptionEvent = QStringLiteral("$exception");

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Both separators cut: a Windows path in an error text names a user's folders as surely as
// a POSIX one does.
QString lastPathComponent(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isSeparator(text.at(end - 1)))
        --end;
    qsizetype start = end;
    while (start > 0 && !isSeparator(text.at(start - 1)))
        --start;
    return text.mid(start, end - start);
}

bool isAllowedCharacter(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))
        return true;
    return std::u32string_view(U"._:-$<>[]() ").find(c) != std::u32string_view::npos;
}

QJsonObject keepOnly(const QJsonObject& properties, std::initializer_list<const char*> keys)
{
    QJsonObject kept;
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (properties.contains(name))
            kept.insert(name, properties.value(name));
    }
    return kept;
}

// The value of `key` sanitised when it is text.
void copyText(QJsonObject& target, const QJsonObject& source, const QString& key)
{
    const QJsonValue value = source.value(key);
    if (value.isString())
        target.insert(key, AnalyticsEventFilter::sanitizedValue(value.toString()));
}

QString textOr(const QJsonObject& source, const char* key, const char* fallback)
{
    const QJsonValue value = source.value(QLatin1String(key));
    return AnalyticsEventFilter::sanitizedValue(value.isString() ? value.toString() : QString::fromLatin1(fallback));
}

QJsonObject sanitizedMechanism(const QJsonObject& mechanism)
{
    QJsonObject result;
    copyText(result, mechanism, QStringLiteral("type"));
    for (const char* key : { "handled", "synthetic" }) {
        if (const auto flag = AnalyticsEventFilter::boolValue(mechanism.value(QLatin1String(key))))
            result.insert(QLatin1String(key), *flag);
    }
    return result;
}

QJsonObject sanitizedFrame(const QJsonObject& frame)
{
    QJsonObject result;
    for (const char* key :
        { "instruction_addr", "image_addr", "symbol_addr", "platform", "module", "package", "function" })
        copyText(result, frame, QString::fromLatin1(key));
    if (const auto inApp = AnalyticsEventFilter::boolValue(frame.value(QLatin1String("in_app"))))
        result.insert(QLatin1String("in_app"), *inApp);
    return result;
}

std::optional<QJsonObject> sanitizedStacktrace(const QJsonObject& trace)
{
    QJsonArray frames;
    for (const QJsonValue& frame : trace.value(QLatin1String("frames")).toArray()) {
        if (frames.size() == AnalyticsEventFilter::maximumFrames)
            break;
        frames.append(sanitizedFrame(frame.toObject()));
    }
    if (frames.isEmpty())
        return std::nullopt;
    QJsonObject result;
    result.insert(QLatin1String("frames"), frames);
    result.insert(QLatin1String("type"), textOr(trace, "type", "raw"));
    return result;
}

QJsonObject sanitizedException(const QJsonObject& exception)
{
    QJsonObject result;
    copyText(result, exception, QStringLiteral("type"));
    copyText(result, exception, QStringLiteral("module"));
    if (const auto thread = AnalyticsEventFilter::intValue(exception.value(QLatin1String("thread_id"))))
        result.insert(QLatin1String("thread_id"), *thread);
    const QJsonObject mechanism = sanitizedMechanism(exception.value(QLatin1String("mechanism")).toObject());
    if (!mechanism.isEmpty())
        result.insert(QLatin1String("mechanism"), mechanism);
    if (const auto trace = sanitizedStacktrace(exception.value(QLatin1String("stacktrace")).toObject()))
        result.insert(QLatin1String("stacktrace"), *trace);
    return result;
}

QJsonObject sanitizedDebugImage(const QJsonObject& image)
{
    QJsonObject result;
    for (const char* key : { "type", "debug_id", "image_addr", "image_vmaddr", "arch" })
        copyText(result, image, QString::fromLatin1(key));
    const QJsonValue file = image.value(QLatin1String("code_file"));
    if (file.isString()) {
        const QString component = lastPathComponent(file.toString());
        result.insert(QLatin1String("code_file"),
            AnalyticsEventFilter::sanitizedValue(component.isEmpty() ? file.toString() : component));
    }
    if (const auto size = AnalyticsEventFilter::intValue(image.value(QLatin1String("image_size"))))
        result.insert(QLatin1String("image_size"), *size);
    return result;
}

// The first `limit` entries of an array of objects, each rebuilt; none when there is none.
std::optional<QJsonArray> rebuiltEntries(const QJsonValue& value, int limit, QJsonObject (*rebuild)(const QJsonObject&))
{
    QJsonArray result;
    for (const QJsonValue& entry : value.toArray()) {
        if (result.size() == limit)
            break;
        result.append(rebuild(entry.toObject()));
    }
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace

QString AnalyticsEventFilter::sanitizedValue(QStringView text)
{
    QString value = text.toString();
    if (value.contains(u'/') || value.contains(u'\\'))
        value = lastPathComponent(value);
    // Trimming before the replacement too, so that line breaks at the ends vanish rather than
    // turn into marks.
    value = TextServices::trimmed(value);
    QString replaced;
    replaced.reserve(value.size());
    for (char32_t c : value.toUcs4()) {
        if (isAllowedCharacter(c))
            replaced.append(QChar(char16_t(c)));
        else
            replaced.append(u'_');
    }
    replaced = TextServices::trimmed(replaced);
    if (replaced.isEmpty())
        return QStringLiteral("unknown");
    return replaced.left(maximumValueLength);
}

std::optional<AnalyticsEvent> AnalyticsEventFilter::filter(
    const AnalyticsEvent& event, const QJsonObject& superProperties, const std::function<QString()>& installID)
{
    if (event.name == screenEvent) {
        return AnalyticsEvent { event.name,
            keepOnly(event.properties,
                { "$screen_name", "app_name", "app_version", "app_build", "platform", "screen_name",
                    "workspace_section", "view_type" }) };
    }
    if (event.name == installEvent) {
        return AnalyticsEvent { event.name,
            keepOnly(event.properties,
                { "app_name", "app_version", "app_build", "platform", "install_id", "install_event_source" }) };
    }
    if (event.name == exceptionEvent)
        return AnalyticsEvent { event.name,
            sanitizedExceptionProperties(event.properties, superProperties, installID()) };
    return std::nullopt;
}

QJsonObject AnalyticsEventFilter::sanitizedExceptionProperties(
    const QJsonObject& p, const QJsonObject& superProperties, const QString& installID)
{
    QJsonObject result = superProperties;
    const QJsonValue level = p.value(QLatin1String("$exception_level"));
    const QString exceptionLevel = sanitizedValue(level.isString() ? level.toString() : QStringLiteral("error"));
    result.insert(QLatin1String("source"), textOr(p, "source", "mac_app"));
    result.insert(QLatin1String("area"), textOr(p, "area", "app_runtime"));
    result.insert(QLatin1String("operation"), textOr(p, "operation", "auto_exception"));
    result.insert(
        QLatin1String("severity"), textOr(p, "severity", exceptionLevel == QLatin1String("fatal") ? "fatal" : "error"));
    result.insert(QLatin1String("expected"), boolValue(p.value(QLatin1String("expected"))).value_or(false));
    const QJsonArray exceptions = p.value(QLatin1String("$exception_list")).toArray();
    std::optional<bool> handled = boolValue(p.value(QLatin1String("handled")));
    if (!handled && !exceptions.isEmpty()) {
        handled = boolValue(
            exceptions.first().toObject().value(QLatin1String("mechanism")).toObject().value(QLatin1String("handled")));
    }
    result.insert(QLatin1String("handled"), handled.value_or(false));
    result.insert(QLatin1String("install_id"), sanitizedValue(installID));
    result.insert(QLatin1String("$exception_level"), exceptionLevel);
    for (const char* key :
        { "error_kind", "error_code", "endpoint_id", "http_method", "route_id", "surface", "workflow" })
        copyText(result, p, QString::fromLatin1(key));
    if (const auto status = intValue(p.value(QLatin1String("http_status"))))
        result.insert(QLatin1String("http_status"), *status);
    if (const auto list = rebuiltEntries(exceptions, maximumExceptions, sanitizedException))
        result.insert(QLatin1String("$exception_list"), *list);
    if (const auto images
        = rebuiltEntries(p.value(QLatin1String("$debug_images")), maximumDebugImages, sanitizedDebugImage))
        result.insert(QLatin1String("$debug_images"), *images);
    return result;
}

std::optional<bool> AnalyticsEventFilter::boolValue(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

std::optional<qint64> AnalyticsEventFilter::intValue(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(number);
    }
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = value.toString();
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 parsed = (text.startsWith(u'+') ? text.mid(1) : text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

} // namespace zavovoz
