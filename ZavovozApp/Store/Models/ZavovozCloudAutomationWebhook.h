#pragma once
// The inbound webhook of one automation of the open cloud project, as the service last
// returned it: the client's record. A value; copy freely, any thread.

#include "Cloud/ZavovozCloudSharingRecords.h"

namespace zavovoz {

using ZavovozCloudAutomationWebhook = cloud::ZavovozCloudAutomationWebhook;

} // namespace zavovoz
