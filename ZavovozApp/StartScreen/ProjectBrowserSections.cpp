#include "StartScreen/ProjectBrowserSections.h"

#include "StartScreen/StartProjectGroupSection.h"

#include <QVBoxLayout>

namespace zavovoz {

namespace {

using Access = StartScreenItem::Access;

QList<StartScreenItem> withAccess(const QList<StartScreenItem>& items, std::initializer_list<Access> accesses)
{
    QList<StartScreenItem> kept;
    for (const StartScreenItem& item : items)
        if (std::find(accesses.begin(), accesses.end(), item.access) != accesses.end())
            kept.append(item);
    return kept;
}

} // namespace

ProjectBrowserSections::ProjectBrowserSections(const QList<StartScreenItem>& cloudItems,
    const QList<StartScreenItem>& localItems, const std::optional<QUuid>& openingProjectID, ItemAction openAction,
    ItemAction deleteAction, ItemAction retryAction, QWidget* parent)
    : QWidget(parent)
    , m_sections(sections(cloudItems, localItems))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (const Section& section : m_sections)
        column->addWidget(new StartProjectGroupSection(
            section.title, section.items, openingProjectID, openAction, deleteAction, retryAction, this));
}

QList<ProjectBrowserSections::Section> ProjectBrowserSections::sections(
    const QList<StartScreenItem>& cloudItems, const QList<StartScreenItem>& localItems)
{
    QList<Section> shown;
    const QList<StartScreenItem> cached = withAccess(cloudItems, { Access::cachedCloud });
    if (!cached.isEmpty()) {
        shown.append({ QStringLiteral("Recent projects"), cached });
    } else {
        const QList<StartScreenItem> owned = withAccess(cloudItems, { Access::owner });
        if (!owned.isEmpty())
            shown.append({ QStringLiteral("My projects"), owned });
        const QList<StartScreenItem> shared = withAccess(cloudItems, { Access::editor, Access::viewer });
        if (!shared.isEmpty())
            shown.append({ QStringLiteral("Shared with me"), shared });
    }
    if (!localItems.isEmpty())
        shown.append({ cloudItems.isEmpty() ? QStringLiteral("Recent projects") : QStringLiteral("On this computer"),
            localItems });
    return shown;
}

} // namespace zavovoz
