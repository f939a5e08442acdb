/*
 * Turns a stored AI answer into its five-key JSON object and back, and hashes it for use as a key.
 * The writer and the strict reader share the same key names, so a key renamed or added on one side
 * alone makes fromJson reject what toJson wrote.
 */
#include "Model/AICellResult.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>

namespace zavovoz {

AICellResult::AICellResult(
    QString sourceHash, QString output, QString modelID, LocalAIRuntime runtime, const QDateTime& generatedAt)
    : m_sourceHash(std::move(sourceHash))
    , m_output(std::move(output))
    , m_modelID(std::move(modelID))
    , m_runtime(runtime)
    , m_generatedAt(generatedAt)
{
}

QJsonObject AICellResult::toJson() const
{
    return QJsonObject {
        { QStringLiteral("sourceHash"), m_sourceHash },
        { QStringLiteral("output"), m_output },
        { QStringLiteral("modelID"), m_modelID },
        { QStringLiteral("runtime"), localAIRuntimeToJson(m_runtime) },
        { QStringLiteral("generatedAt"), WorkbookJsonFields::fromDate(m_generatedAt) },
    };
}

AICellResult AICellResult::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("aiResult"));
    const auto text = [&object](const char* key) { return F::toString(F::required(object, key), QLatin1String(key)); };
    return AICellResult(text("sourceHash"), text("output"), text("modelID"),
        localAIRuntimeFromJson(F::required(object, "runtime")),
        F::toDate(F::required(object, "generatedAt"), QStringLiteral("generatedAt")));
}

size_t qHash(const AICellResult& result, size_t seed) noexcept
{
    // The time is hashed as an instant in milliseconds. QDateTime equality also compares instants,
    // so 12:00 UTC and 13:00 at UTC+1 are equal and hash alike, which hashed containers rely on.
    return qHashMulti(seed, result.sourceHash(), result.output(), result.modelID(), rawValue(result.runtime()),
        result.generatedAt().toMSecsSinceEpoch());
}

} // namespace zavovoz
