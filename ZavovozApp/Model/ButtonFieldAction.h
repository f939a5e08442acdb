#pragma once
// What pressing a button field does. Stored by raw value; decoding is strict.
// Pure functions, any thread.

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class ButtonFieldAction { sendSMS, sendEmail };

// "sendSMS", "sendEmail".
QString rawValue(ButtonFieldAction action);
// Exact, case-sensitive lookup; none for any other text.
std::optional<ButtonFieldAction> buttonFieldActionFromRawValue(QStringView raw);
// "Send SMS", "Send Email".
QString title(ButtonFieldAction action);
// sendSMS, then sendEmail.
const QList<ButtonFieldAction>& allButtonFieldActions();

QJsonValue buttonFieldActionToJson(ButtonFieldAction action);
// A string holding one of the raw values; anything else throws ModelDecodingError.
ButtonFieldAction buttonFieldActionFromJson(const QJsonValue& json);

size_t qHash(ButtonFieldAction action, size_t seed = 0) noexcept;

} // namespace zavovoz
