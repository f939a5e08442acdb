#include "Store/Cloud/CloudAPIBaseURL.h"

#include "Cloud/ZavovozCloudClientError.h"

namespace zavovoz {

// The cloud client reads the same address; one rule serves both.
QUrl CloudAPIBaseURL::url() { return cloud::cloudAPIBaseURL(); }

QUrl CloudAPIBaseURL::defaultURL() { return cloud::defaultCloudAPIBaseURL(); }

} // namespace zavovoz
