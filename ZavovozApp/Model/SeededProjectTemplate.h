#pragma once
// Identifiers of the built-in example projects; the templates themselves build the projects.
// Pure functions, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class SeededProjectTemplate {
    contentCalendar,
    productRoadmap,
    inventoryTracking,
    marketingCampaignPlanner,
    eventPlanning,
    socialMediaCalendar,
};

// "content-calendar", "product-roadmap", "inventory-tracking", "marketing-campaign-planner",
// "event-planning", "social-media-calendar".
QString rawValue(SeededProjectTemplate seededTemplate);
std::optional<SeededProjectTemplate> seededProjectTemplateFromRawValue(QStringView raw);
// In declaration order.
const QList<SeededProjectTemplate>& allSeededProjectTemplates();

size_t qHash(SeededProjectTemplate seededTemplate, size_t seed = 0) noexcept;

} // namespace zavovoz
