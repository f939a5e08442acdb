#pragma once
// The edit lock of an open cloud project is the client's record itself: what the service
// reported is kept as it came. A value; copy freely, any thread.

#include "Cloud/ZavovozCloudProjectRecords.h"

namespace zavovoz {

using ZavovozCloudEditLockMetadata = cloud::ZavovozCloudEditLockMetadata;

} // namespace zavovoz
