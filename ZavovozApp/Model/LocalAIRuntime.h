#pragma once
// The kind of local model runtime that produced an answer, stored by raw value (equal to
// the case name). Pure functions, any thread.

#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class LocalAIRuntime { liteRTLM, llamaCppServer, mlxServer, mock, foundationModels };

QString rawValue(LocalAIRuntime runtime);
// Exact, case-sensitive lookup; none for any other text.
std::optional<LocalAIRuntime> localAIRuntimeFromRawValue(QStringView raw);

QJsonValue localAIRuntimeToJson(LocalAIRuntime runtime);
// A string holding one of the raw values; anything else throws ModelDecodingError.
LocalAIRuntime localAIRuntimeFromJson(const QJsonValue& json);

size_t qHash(LocalAIRuntime runtime, size_t seed = 0) noexcept;

} // namespace zavovoz
