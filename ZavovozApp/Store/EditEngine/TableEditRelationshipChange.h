#pragma once
// One link list before and after a bulk edit replaced it: the very record the links library's
// derived refresh reads, so the engine hands its changes over as they are.
// A value; copy freely, any thread.

#include "Links/LinkedRecordDerivedRefresh.h"

namespace zavovoz {

using TableEditRelationshipChange = LinkedRecordDerivedRefresh::RelationshipChange;

} // namespace zavovoz
