#pragma once
// A request to show the sign-in or setup sheet; every request has a fresh id.
// A value; copy freely, any thread.

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

enum class ZavovozCloudAuthPresentationMode { signIn, setup };

struct ZavovozCloudAuthPresentation {
    QUuid id;
    ZavovozCloudAuthPresentationMode mode = ZavovozCloudAuthPresentationMode::signIn;
    std::optional<QString> nextIntent;

    friend bool operator==(const ZavovozCloudAuthPresentation&, const ZavovozCloudAuthPresentation&) = default;
};

} // namespace zavovoz
