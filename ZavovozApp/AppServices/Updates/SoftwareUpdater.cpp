#include "AppServices/Updates/SoftwareUpdater.h"

// The updater interface has no code of its own; its meta-object is built with this file.
