#pragma once
// The content of the seeded social media calendar: its tables, records, views, automations and
// record links, built in memory with fresh identifiers at every call.
// Pure (reads the clock), any thread.

#include "Templates/TemplateModel.h"

namespace zavovoz {

class SocialMediaCalendarTemplate {
public:
    static TemplateModel makeTemplateModel();
};

} // namespace zavovoz
