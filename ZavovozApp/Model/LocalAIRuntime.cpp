/*
 * Maps runtime kinds to their stored texts and back through one table indexed by the enum's value.
 * The JSON functions build on the two text functions and add the error for unknown text.
 */
#include "Model/LocalAIRuntime.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>
#include <iterator>

namespace zavovoz {

namespace {

// Must follow the enum's declaration order: "mock" is found at index 3 and cast to the case with
// value 3. A new case needs its text at the matching position, since rawValue indexes without a
// bounds check.
constexpr const char16_t* kRuntimeRawValues[]
    = { u"liteRTLM", u"llamaCppServer", u"mlxServer", u"mock", u"foundationModels" };

} // namespace

QString rawValue(LocalAIRuntime runtime) { return QString::fromUtf16(kRuntimeRawValues[static_cast<int>(runtime)]); }

std::optional<LocalAIRuntime> localAIRuntimeFromRawValue(QStringView raw)
{
    for (int i = 0; i < int(std::size(kRuntimeRawValues)); ++i) {
        if (raw == QStringView(kRuntimeRawValues[i]))
            return static_cast<LocalAIRuntime>(i);
    }
    return std::nullopt;
}

QJsonValue localAIRuntimeToJson(LocalAIRuntime runtime) { return rawValue(runtime); }

LocalAIRuntime localAIRuntimeFromJson(const QJsonValue& json)
{
    const QString raw = WorkbookJsonFields::toString(json, QStringLiteral("runtime"));
    const auto runtime = localAIRuntimeFromRawValue(raw);
    if (!runtime)
        WorkbookJsonFields::fail(QStringLiteral("runtime: unknown value \"%1\"").arg(raw));
    return *runtime;
}

size_t qHash(LocalAIRuntime runtime, size_t seed) noexcept { return qHash(rawValue(runtime), seed); }

} // namespace zavovoz
