#pragma once
// The start screen's cloud account line: its kind, message and optional button title.
// A value; copy freely, any thread.

#include <QString>
#include <optional>

namespace zavovoz {

struct StartScreenCloudStatus {
    enum class Kind { connected, signedOut, checking, setupRequired, unavailable };

    Kind kind = Kind::checking;
    QString message;
    std::optional<QString> buttonTitle;

    friend bool operator==(const StartScreenCloudStatus&, const StartScreenCloudStatus&) = default;
};

} // namespace zavovoz
