#include "CloudSignIn/ZavovozCloudAuthSheetHost.h"
