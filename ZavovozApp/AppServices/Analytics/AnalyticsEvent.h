#pragma once
// One analytics event as the client queues it: a name and its properties. A value; any thread.

#include <QJsonObject>
#include <QString>

namespace zavovoz {

struct AnalyticsEvent {
    QString name;
    QJsonObject properties;
};

} // namespace zavovoz
