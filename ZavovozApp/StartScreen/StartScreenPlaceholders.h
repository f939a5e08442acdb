#pragma once
// Stand-ins, kept together here, for two pieces the start screen hosts that are not yet part
// of the build: the saved projects list (plain rows that open their project) and the account
// menu button (a gear whose menu holds "Settings"). Owned by their Qt parent; main thread.

#include "Store/Core/StartScreenItem.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace zavovoz {

class SavedProjectsPlaceholder : public QWidget {
    Q_OBJECT
public:
    using ItemAction = std::function<void(const StartScreenItem&)>;

    SavedProjectsPlaceholder(const QList<StartScreenItem>& items, const std::optional<QUuid>& openingProjectID,
        ItemAction openAction, ItemAction deleteAction, ItemAction retryAction, QWidget* parent = nullptr);
};

class AccountMenuPlaceholder : public QWidget {
    Q_OBJECT
public:
    AccountMenuPlaceholder(std::function<void()> settingsAction, QWidget* parent = nullptr);
};

} // namespace zavovoz
