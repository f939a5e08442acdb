#pragma once
// The inbound webhook of one automation of the open cloud project, as the cloud session caches
// it: its address, state and the last request the service received.
// A value; copy freely, any thread.

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ZavovozCloudAutomationWebhook {
    QUuid automationId;
    QUuid id;
    std::optional<QDateTime> lastReceivedAt;
    std::optional<QString> lastStatus;
    QUuid projectId;
    std::optional<QString> samplePayloadJSON; // the last JSON body received
    std::optional<QDateTime> sampleReceivedAt;
    QString status;
    std::optional<QDateTime> updatedAt;
    QString webhookUrl;

    friend bool operator==(const ZavovozCloudAutomationWebhook&, const ZavovozCloudAutomationWebhook&) = default;
};

} // namespace zavovoz
