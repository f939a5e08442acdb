#pragma once
// The stored result of an AI prompt cell: the source hash of the job that produced it, the
// answer text, the answering model and runtime, and when it was applied.
// An immutable value; copy freely, any thread.

#include "Model/LocalAIRuntime.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace zavovoz {

class AICellResult {
public:
    AICellResult(
        QString sourceHash, QString output, QString modelID, LocalAIRuntime runtime, const QDateTime& generatedAt);

    const QString& sourceHash() const { return m_sourceHash; }
    const QString& output() const { return m_output; }
    const QString& modelID() const { return m_modelID; }
    LocalAIRuntime runtime() const { return m_runtime; }
    const QDateTime& generatedAt() const { return m_generatedAt; }

    friend bool operator==(const AICellResult&, const AICellResult&) = default;

    // All five keys; "generatedAt" as seconds since 2001-01-01T00:00:00Z.
    QJsonObject toJson() const;
    // Strict: all five keys required, the runtime a raw value. Throws ModelDecodingError.
    static AICellResult fromJson(const QJsonValue& json);

private:
    QString m_sourceHash;
    QString m_output;
    QString m_modelID;
    LocalAIRuntime m_runtime;
    QDateTime m_generatedAt;
};

size_t qHash(const AICellResult& result, size_t seed = 0) noexcept;

} // namespace zavovoz
