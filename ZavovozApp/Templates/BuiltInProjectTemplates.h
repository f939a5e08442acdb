#pragma once
// The templates compiled into the application: builds each one in memory and creates it as a
// new local project through TemplateProjectCreation.
// Stateless; one per process, any thread (the store calls it on the main thread).

#include "Model/SeededProjectTemplate.h"
#include "Store/Services/ProjectTemplateProducer.h"
#include "Templates/TemplateModel.h"

namespace zavovoz {

class BuiltInProjectTemplates final : public ProjectTemplateProducer {
public:
    QUuid createSalesCRMProject(const ProjectRepository& repository) const override;
    QUuid createProjectTrackerProject(const ProjectRepository& repository) const override;
    QUuid createProject(SeededProjectTemplate seededTemplate, const ProjectRepository& repository) const override;

    // The content builder of a seeded case.
    static TemplateModel makeSeededTemplateModel(SeededProjectTemplate seededTemplate);
};

} // namespace zavovoz
