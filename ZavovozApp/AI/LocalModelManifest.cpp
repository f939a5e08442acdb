#include "AI/LocalModelManifest.h"

#include "AI/LocalAIPlatform.h"
#include "AI/LocalAIWorkerClient.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QSettings>

#include <cmath>

namespace zavovoz {

namespace {

const char* const activeModelKey = "LocalAIActiveModelID";

LocalModelManifest systemEntry()
{
    LocalModelManifest entry;
    entry.id = QStringLiteral("apple-intelligence");
    entry.displayName = QStringLiteral("Apple Intelligence");
    entry.delivery = LocalModelDelivery::systemFoundationModel;
    entry.repo = QStringLiteral("apple-intelligence");
    entry.runtime = LocalAIRuntime::foundationModels;
    entry.intelligenceRating = 3;
    entry.speedRating = 4;
    entry.descriptor = QStringLiteral("Built-in");
    entry.requirementsDescription = QStringLiteral("Apple Silicon, Apple Intelligence enabled, supported region");
    return entry;
}

LocalModelManifest gemmaEntry(const char* size, const char* revision, double sizeGB, int ramGB, qint64 bytes,
    int intelligence, int speed, const char* descriptor)
{
    const QString name = QString::fromLatin1(size);
    LocalModelManifest entry;
    entry.id = QStringLiteral("gemma-4-%1-it-litert-lm").arg(name.toLower());
    entry.displayName = QStringLiteral("Gemma 4 %1 Local").arg(name);
    entry.delivery = LocalModelDelivery::downloadedFile;
    entry.repo = QStringLiteral("litert-community/gemma-4-%1-it-litert-lm").arg(name);
    entry.revision = QString::fromLatin1(revision);
    entry.fileName = QStringLiteral("gemma-4-%1-it.litertlm").arg(name);
    entry.estimatedSizeGB = sizeGB;
    entry.minimumRAMGB = ramGB;
    entry.recommendedRAMGB = ramGB;
    entry.runtime = LocalAIRuntime::liteRTLM;
    entry.expectedBytes = bytes;
    entry.intelligenceRating = intelligence;
    entry.speedRating = speed;
    entry.descriptor = QString::fromLatin1(descriptor);
    entry.requirementsDescription = QStringLiteral("Linux on x86_64 or aarch64, %1 GB RAM").arg(ramGB);
    return entry;
}

std::optional<QString> stringValue(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> integerValue(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    const qint64 integer = value.toInteger();
    if (static_cast<double>(integer) != number)
        return std::nullopt;
    return integer;
}

} // namespace

QString localModelDeliveryRawValue(LocalModelDelivery delivery)
{
    return delivery == LocalModelDelivery::downloadedFile ? QStringLiteral("downloadedFile")
                                                          : QStringLiteral("systemFoundationModel");
}

std::optional<LocalModelDelivery> localModelDeliveryFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("downloadedFile"))
        return LocalModelDelivery::downloadedFile;
    if (rawValue == QLatin1String("systemFoundationModel"))
        return LocalModelDelivery::systemFoundationModel;
    return std::nullopt;
}

const QList<LocalModelManifest>& LocalModelManifest::catalog()
{
    static const QList<LocalModelManifest> entries {
        systemEntry(),
        gemmaEntry("E2B", "3f250541aff494231036164d89603de72cb6dc70", 2.6, 8, 2588147712, 3, 5, "Fast & light"),
        gemmaEntry("E4B", "f7ad3343bd6ebc9607f4dc3bc4f2398bd5749bc5", 3.7, 16, 3659530240, 4, 2, "Best quality"),
    };
    return entries;
}

std::optional<LocalModelManifest> LocalModelManifest::lookup(const QString& id)
{
    for (const LocalModelManifest& entry : catalog()) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

const LocalModelManifest& LocalModelManifest::defaultEntry() { return catalog().at(1); }

QString LocalModelManifest::activeModelID()
{
    QSettings settings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization());
    const QVariant stored = settings.value(QLatin1String(activeModelKey));
    return stored.isValid() ? stored.toString() : defaultEntry().id;
}

LocalModelManifest LocalModelManifest::activeManifest() { return lookup(activeModelID()).value_or(defaultEntry()); }

std::optional<QUrl> LocalModelManifest::downloadURL() const
{
    if (delivery == LocalModelDelivery::systemFoundationModel)
        return std::nullopt;
    const QUrl url(LocalAIPlatform::modelHubBaseURL() + repo + QStringLiteral("/resolve/") + revision + u'/' + fileName,
        QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> LocalModelManifest::downloadSizeText() const
{
    if (delivery != LocalModelDelivery::downloadedFile || !(estimatedSizeGB > 0))
        return std::nullopt;
    if (estimatedSizeGB < 1)
        return QString::number(static_cast<qint64>(std::round(estimatedSizeGB * 1024))) + QStringLiteral(" MB");
    return QString::asprintf("%.1f", estimatedSizeGB) + QStringLiteral(" GB");
}

std::optional<QString> LocalModelManifest::unsupportedRuntimeMessage() const
{
    switch (runtime) {
    case LocalAIRuntime::llamaCppServer:
        if (LocalAIWorkerClient::isLlamaCppRuntimeAvailable())
            return std::nullopt;
        return displayName
            + QStringLiteral(
                " needs llama.cpp runtime support, which is not included in this build yet. Use Gemma 4 E2B Local "
                "for now.");
    case LocalAIRuntime::mlxServer:
        return displayName
            + QStringLiteral(" needs the MLX runtime, which is not included in this build yet. Use Gemma 4 E2B Local "
                             "for now.");
    case LocalAIRuntime::liteRTLM:
    case LocalAIRuntime::mock:
    case LocalAIRuntime::foundationModels:
        break;
    }
    return std::nullopt;
}

QString LocalModelManifest::partialDownloadURL() const
{
    return QDir(LocalAIPlatform::dataFolder()).filePath(QStringLiteral("LocalAI/Downloads/") + id + ".download");
}

QString LocalModelManifest::installLockURL() const
{
    return QDir(LocalAIPlatform::dataFolder()).filePath(QStringLiteral("LocalAI/Downloads/") + id + ".lock");
}

QString LocalModelManifest::modelFilePath() const
{
    return QDir(LocalAIPlatform::dataFolder()).filePath(QStringLiteral("Models/") + id + u'/' + fileName);
}

bool LocalModelManifest::isInstalled() const
{
    if (delivery != LocalModelDelivery::downloadedFile)
        return false;
    const QFileInfo file(modelFilePath());
    if (file.isDir())
        return !QDir(file.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return file.exists();
}

QJsonObject LocalModelManifest::toJson() const
{
    QJsonObject object {
        { QStringLiteral("id"), id },
        { QStringLiteral("displayName"), displayName },
        { QStringLiteral("delivery"), localModelDeliveryRawValue(delivery) },
        { QStringLiteral("repo"), repo },
        { QStringLiteral("revision"), revision },
        { QStringLiteral("fileName"), fileName },
        { QStringLiteral("estimatedSizeGB"), estimatedSizeGB },
        { QStringLiteral("minimumRAMGB"), minimumRAMGB },
        { QStringLiteral("recommendedRAMGB"), recommendedRAMGB },
        { QStringLiteral("runtime"), rawValue(runtime) },
        { QStringLiteral("intelligenceRating"), intelligenceRating },
        { QStringLiteral("speedRating"), speedRating },
        { QStringLiteral("descriptor"), descriptor },
        { QStringLiteral("requirementsDescription"), requirementsDescription },
    };
    if (expectedBytes)
        object.insert(QStringLiteral("expectedBytes"), *expectedBytes);
    if (checksumSHA256)
        object.insert(QStringLiteral("checksumSHA256"), *checksumSHA256);
    return object;
}

std::optional<LocalModelManifest> LocalModelManifest::fromJson(const QJsonObject& object)
{
    LocalModelManifest entry;
    const auto id = stringValue(object, "id");
    const auto displayName = stringValue(object, "displayName");
    const auto delivery = stringValue(object, "delivery");
    const auto repo = stringValue(object, "repo");
    const auto revision = stringValue(object, "revision");
    const auto fileName = stringValue(object, "fileName");
    const QJsonValue size = object.value(QStringLiteral("estimatedSizeGB"));
    const auto minimum = integerValue(object, "minimumRAMGB");
    const auto recommended = integerValue(object, "recommendedRAMGB");
    const auto runtime = stringValue(object, "runtime");
    const auto intelligence = integerValue(object, "intelligenceRating");
    const auto speed = integerValue(object, "speedRating");
    const auto descriptor = stringValue(object, "descriptor");
    const auto requirements = stringValue(object, "requirementsDescription");
    if (!id || !displayName || !delivery || !repo || !revision || !fileName || !size.isDouble() || !minimum
        || !recommended || !runtime || !intelligence || !speed || !descriptor || !requirements)
        return std::nullopt;
    const auto deliveryValue = localModelDeliveryFromRawValue(*delivery);
    const auto runtimeValue = localAIRuntimeFromRawValue(*runtime);
    if (!deliveryValue || !runtimeValue)
        return std::nullopt;
    entry.id = *id;
    entry.displayName = *displayName;
    entry.delivery = *deliveryValue;
    entry.repo = *repo;
    entry.revision = *revision;
    entry.fileName = *fileName;
    entry.estimatedSizeGB = size.toDouble();
    entry.minimumRAMGB = static_cast<int>(*minimum);
    entry.recommendedRAMGB = static_cast<int>(*recommended);
    entry.runtime = *runtimeValue;
    entry.intelligenceRating = static_cast<int>(*intelligence);
    entry.speedRating = static_cast<int>(*speed);
    entry.descriptor = *descriptor;
    entry.requirementsDescription = *requirements;
    const QJsonValue bytes = object.value(QStringLiteral("expectedBytes"));
    if (!bytes.isUndefined() && !bytes.isNull()) {
        const auto value = integerValue(object, "expectedBytes");
        if (!value)
            return std::nullopt;
        entry.expectedBytes = value;
    }
    const QJsonValue checksum = object.value(QStringLiteral("checksumSHA256"));
    if (!checksum.isUndefined() && !checksum.isNull()) {
        if (!checksum.isString())
            return std::nullopt;
        entry.checksumSHA256 = checksum.toString();
    }
    return entry;
}

} // namespace zavovoz
