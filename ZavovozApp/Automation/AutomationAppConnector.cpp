#include "Automation/AutomationAppConnector.h"

#include "Support/TextServices.h"

#include <QJsonDocument>

namespace zavovoz {

std::optional<QString> AutomationAppConnector::previewLine(
    const AutomationAppInputFieldDefinition& field, const InputValues& inputValues)
{
    const QString value = TextServices::trimmed(inputValues.value(field.id));
    if (value.isEmpty() && field.isAdvanced)
        return std::nullopt;
    return field.label + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("(empty)") : value);
}

QString AutomationAppConnector::jsonText(const QJsonObject& object, JSONLayout layout)
{
    // QJsonObject keeps its keys sorted. "/" occurs only inside strings, where the services'
    // own writer escapes it, so the bytes sent match theirs.
    QByteArray bytes = QJsonDocument(object).toJson(
        layout == JSONLayout::compact ? QJsonDocument::Compact : QJsonDocument::Indented);
    if (layout == JSONLayout::pretty)
        bytes = bytes.trimmed();
    bytes.replace("/", "\\/");
    return QString::fromUtf8(bytes);
}

QString AutomationAppConnector::hogQLStringLiteral(QStringView value)
{
    QString text = TextServices::trimmed(value);
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace zavovoz
