#pragma once
// One entry of the built-in catalogue of local models, the fixed catalogue itself, and the
// facts derived from an entry: where its file lies on the model hub and on disk, its size
// text and the refusal of a runtime this build cannot run. Values; any thread.

#include "AI/LocalAIModel.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zavovoz {

enum class LocalModelDelivery { downloadedFile, systemFoundationModel };

struct LocalModelManifest {
    QString id;
    QString displayName;
    LocalModelDelivery delivery = LocalModelDelivery::downloadedFile;
    QString repo;
    QString revision;
    QString fileName;
    double estimatedSizeGB = 0;
    int minimumRAMGB = 0;
    int recommendedRAMGB = 0;
    LocalAIRuntime runtime = LocalAIRuntime::liteRTLM;
    std::optional<qint64> expectedBytes;
    std::optional<QString> checksumSHA256;
    int intelligenceRating = 0;
    int speedRating = 0;
    QString descriptor;
    QString requirementsDescription;

    bool operator==(const LocalModelManifest&) const = default;

    static const QList<LocalModelManifest>& catalog();
    // The first entry whose id equals `id` exactly.
    static std::optional<LocalModelManifest> lookup(const QString& id);
    // Gemma 4 E2B Local: the active model when none is stored, and every fallback.
    static const LocalModelManifest& defaultEntry();

    // The id stored under "LocalAIActiveModelID", else the default entry's.
    static QString activeModelID();
    // The entry of the stored id, else the default entry; read anew at every call.
    static LocalModelManifest activeManifest();

    std::optional<QUrl> downloadURL() const;
    std::optional<QString> downloadSizeText() const;
    std::optional<QString> unsupportedRuntimeMessage() const;
    // <data>/LocalAI/Downloads/<id>.download and .lock; neither folder is created.
    QString partialDownloadURL() const;
    QString installLockURL() const;
    // <data>/Models/<id>/<fileName>.
    QString modelFilePath() const;
    // A downloaded-file entry whose file (or a non-empty folder of that name) is there.
    bool isInstalled() const;

    QJsonObject toJson() const;
    // None when a required key is missing or of the wrong kind, or a raw value is unknown.
    static std::optional<LocalModelManifest> fromJson(const QJsonObject& object);
};

QString localModelDeliveryRawValue(LocalModelDelivery delivery);
std::optional<LocalModelDelivery> localModelDeliveryFromRawValue(const QString& rawValue);

} // namespace zavovoz
