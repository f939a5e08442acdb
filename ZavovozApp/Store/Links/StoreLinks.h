#pragma once
// The links area: what a person does with links between tables, in five parts reached through
// it (SpreadsheetStore::links(), StoreAreas::links()): the linked-record picker and the record
// names of link targets (picker()), record names typed or pasted into link cells (text()),
// link and lookup fields with their set-up and deletion (fields()), the link lists of record
// cells with the derived-cell refresh after they change (lists()), and the upkeep of links
// after deleting records (upkeep()). Owned by its store; main thread only.

#include <memory>

namespace zavovoz {

class StoreAreas;
class StoreContext;
class StoreLinkFields;
class StoreLinkLists;
class StoreLinkPicker;
class StoreLinkText;
class StoreLinkUpkeep;

class StoreLinks {
public:
    StoreLinks(StoreContext& store, StoreAreas& areas);
    ~StoreLinks();
    StoreLinks(const StoreLinks&) = delete;
    StoreLinks& operator=(const StoreLinks&) = delete;

    StoreLinkPicker& picker() { return *m_picker; }
    const StoreLinkPicker& picker() const { return *m_picker; }
    StoreLinkText& text() { return *m_text; }
    const StoreLinkText& text() const { return *m_text; }
    StoreLinkFields& fields() { return *m_fields; }
    const StoreLinkFields& fields() const { return *m_fields; }
    StoreLinkLists& lists() { return *m_lists; }
    const StoreLinkLists& lists() const { return *m_lists; }
    StoreLinkUpkeep& upkeep() { return *m_upkeep; }
    const StoreLinkUpkeep& upkeep() const { return *m_upkeep; }

private:
    std::unique_ptr<StoreLinkLists> m_lists;
    std::unique_ptr<StoreLinkPicker> m_picker;
    std::unique_ptr<StoreLinkText> m_text;
    std::unique_ptr<StoreLinkFields> m_fields;
    std::unique_ptr<StoreLinkUpkeep> m_upkeep;
};

} // namespace zavovoz
