#pragma once
// The transient cloud message of a window; a new toast gets a new id.
// A value; copy freely, any thread.

#include <QString>
#include <QUuid>

namespace zavovoz {

struct ZavovozCloudToast {
    enum class Tone { progress, success, info };

    QUuid id;
    QString message;
    Tone tone = Tone::info;

    friend bool operator==(const ZavovozCloudToast&, const ZavovozCloudToast&) = default;
};

} // namespace zavovoz
