#pragma once
// One titled section of the project browser: the title with "<n> saved" beside it over the
// saved projects list of its rows. Owned by its Qt parent; main thread.

#include "Store/Core/StartScreenItem.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace zavovoz {

class StartProjectGroupSection : public QWidget {
    Q_OBJECT
public:
    using ItemAction = std::function<void(const StartScreenItem&)>;

    StartProjectGroupSection(const QString& title, const QList<StartScreenItem>& items,
        const std::optional<QUuid>& openingProjectID, ItemAction openAction, ItemAction deleteAction,
        ItemAction retryAction, QWidget* parent = nullptr);

    // "3 saved": the plain count, no plural rule.
    static QString subtitle(qsizetype count);
};

} // namespace zavovoz
