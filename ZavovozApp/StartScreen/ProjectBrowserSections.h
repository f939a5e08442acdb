#pragma once
// The start screen's project lists in titled sections: cached cloud projects alone as "Recent
// projects", else "My projects" and "Shared with me", then the local projects as "On this
// Mac" (or "Recent projects" when no cloud item exists). No section is shown empty, nothing is
// sorted or cut. Each section hands its rows and the three actions to the saved projects
// list. Owned by its Qt parent; main thread.

#include "Store/Core/StartScreenItem.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace zavovoz {

class ProjectBrowserSections : public QWidget {
    Q_OBJECT
public:
    using ItemAction = std::function<void(const StartScreenItem&)>;

    struct Section {
        QString title;
        QList<StartScreenItem> items;
        friend bool operator==(const Section&, const Section&) = default;
    };

    ProjectBrowserSections(const QList<StartScreenItem>& cloudItems, const QList<StartScreenItem>& localItems,
        const std::optional<QUuid>& openingProjectID, ItemAction openAction, ItemAction deleteAction,
        ItemAction retryAction, QWidget* parent = nullptr);

    static QList<Section> sections(const QList<StartScreenItem>& cloudItems, const QList<StartScreenItem>& localItems);
    const QList<Section>& shownSections() const { return m_sections; }

private:
    QList<Section> m_sections;
};

} // namespace zavovoz
