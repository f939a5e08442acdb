#pragma once
// The content of the Project Tracker: guide, people, projects and tasks: its tables, records, views, automations and
// record links, built in memory with fresh identifiers at every call.
// Pure (reads the clock), any thread.

#include "Templates/TemplateModel.h"

namespace zavovoz {

class ProjectTrackerTemplate {
public:
    static TemplateModel makeTemplateModel();
};

} // namespace zavovoz
