/*
 * Builds the five link parts on one shared store and areas, and destroys them where their types
 * are complete.
 */
#include "Store/Links/StoreLinks.h"

#include "Store/Links/StoreLinkFields.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinkText.h"
#include "Store/Links/StoreLinkUpkeep.h"

namespace zavovoz {

StoreLinks::StoreLinks(StoreContext& store, StoreAreas& areas)
    : m_lists(std::make_unique<StoreLinkLists>(store, areas))
    , m_picker(std::make_unique<StoreLinkPicker>(store, areas))
    , m_text(std::make_unique<StoreLinkText>(store, areas))
    , m_fields(std::make_unique<StoreLinkFields>(store, areas))
    , m_upkeep(std::make_unique<StoreLinkUpkeep>(store, areas))
{
}

// The header only forward-declares the parts, and unique_ptr needs their complete types to delete
// them.
StoreLinks::~StoreLinks() = default;

} // namespace zavovoz
