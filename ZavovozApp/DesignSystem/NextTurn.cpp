#include "DesignSystem/NextTurn.h"

#include <QAbstractButton>
#include <QAction>
#include <QTimer>

namespace zavovoz {

void NextTurn::run(QObject* context, std::function<void()> work)
{
    if (!work)
        return;
    // A timer bound to the context is dropped with it, so work for a closed window never runs.
    QTimer::singleShot(0, context, std::move(work));
}

QMetaObject::Connection NextTurn::onTriggered(QAction* action, QObject* context, std::function<void()> work)
{
    if (!context)
        context = action;
    return QObject::connect(
        action, &QAction::triggered, context, [context, work = std::move(work)] { run(context, work); });
}

QMetaObject::Connection NextTurn::onClicked(QAbstractButton* button, QObject* context, std::function<void()> work)
{
    if (!context)
        context = button;
    return QObject::connect(
        button, &QAbstractButton::clicked, context, [context, work = std::move(work)] { run(context, work); });
}

} // namespace zavovoz
