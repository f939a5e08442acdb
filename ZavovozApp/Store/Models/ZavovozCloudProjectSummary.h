#pragma once
// One project of the account's cloud library: the client's record, as the lists hold it.
// A value; copy freely, any thread.

#include "Cloud/ZavovozCloudProjectRecords.h"

namespace zavovoz {

using ZavovozCloudProjectSummary = cloud::ZavovozCloudProjectSummary;

} // namespace zavovoz
