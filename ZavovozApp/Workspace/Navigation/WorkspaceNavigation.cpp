#include "Workspace/Navigation/WorkspaceNavigation.h"
