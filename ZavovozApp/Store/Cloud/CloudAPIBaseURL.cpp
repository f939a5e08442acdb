#include "Store/Cloud/CloudAPIBaseURL.h"

#include "Support/TextServices.h"

#include <QSettings>

namespace zavovoz {

namespace {

// An empty text or one that is not a URL with a scheme never counts.
std::optional<QUrl> parsed(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

QUrl CloudAPIBaseURL::url()
{
    if (qEnvironmentVariableIsSet(environmentVariable)) {
        if (auto url = parsed(TextServices::trimmed(qEnvironmentVariable(environmentVariable))))
            return *url;
    }
    const QVariant stored = QSettings().value(QLatin1String(settingsKey));
    if (stored.typeId() == QMetaType::QString) {
        if (auto url = parsed(stored.toString()))
            return *url;
    }
    return defaultURL();
}

QUrl CloudAPIBaseURL::defaultURL()
{
    static const QUrl origin(QStringLiteral(ZAVOVOZ_CLOUD_WEB_ORIGIN));
    return origin;
}

} // namespace zavovoz
