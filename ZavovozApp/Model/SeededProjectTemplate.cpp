/*
 * Translates between built-in template identifiers and their stored texts. The text table is
 * indexed by enum value, and the reverse lookup walks the list of all templates, so a new case
 * needs an entry in both; one missing from the list would have a text that is never recognised.
 */
#include "Model/SeededProjectTemplate.h"

#include <QHashFunctions>

namespace zavovoz {

namespace {

// Same order as the enum: productRoadmap has value 1 and so takes the second text.
constexpr const char16_t* kTemplateRawValues[] = {
    u"content-calendar",
    u"product-roadmap",
    u"inventory-tracking",
    u"marketing-campaign-planner",
    u"event-planning",
    u"social-media-calendar",
};

} // namespace

QString rawValue(SeededProjectTemplate seededTemplate)
{
    return QString::fromUtf16(kTemplateRawValues[static_cast<int>(seededTemplate)]);
}

std::optional<SeededProjectTemplate> seededProjectTemplateFromRawValue(QStringView raw)
{
    for (SeededProjectTemplate seededTemplate : allSeededProjectTemplates()) {
        if (raw == QStringView(kTemplateRawValues[static_cast<int>(seededTemplate)]))
            return seededTemplate;
    }
    return std::nullopt;
}

const QList<SeededProjectTemplate>& allSeededProjectTemplates()
{
    // Built once on the first call, which C++ makes thread-safe; the returned reference stays
    // valid after that.
    static const QList<SeededProjectTemplate> all = {
        SeededProjectTemplate::contentCalendar,
        SeededProjectTemplate::productRoadmap,
        SeededProjectTemplate::inventoryTracking,
        SeededProjectTemplate::marketingCampaignPlanner,
        SeededProjectTemplate::eventPlanning,
        SeededProjectTemplate::socialMediaCalendar,
    };
    return all;
}

size_t qHash(SeededProjectTemplate seededTemplate, size_t seed) noexcept
{
    return qHash(rawValue(seededTemplate), seed);
}

} // namespace zavovoz
