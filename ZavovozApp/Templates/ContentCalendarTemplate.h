#pragma once
// The content of the seeded content calendar: its tables, records, views, automations and
// record links, built in memory with fresh identifiers at every call.
// Pure (reads the clock), any thread.

#include "Templates/TemplateModel.h"

namespace zavovoz {

class ContentCalendarTemplate {
public:
    static TemplateModel makeTemplateModel();
};

} // namespace zavovoz
