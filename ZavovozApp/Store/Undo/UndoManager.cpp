#include "Store/Undo/UndoManager.h"

namespace zavovoz {

UndoManager::UndoManager(QObject* parent)
    : QObject(parent)
{
}

void UndoManager::registerUndo(const QObject* target, Action action)
{
    QList<Step>* list = &m_undo;
    if (m_mode == Mode::undoing) {
        list = &m_redo;
    } else if (m_mode == Mode::normal) {
        m_redo.clear();
    }
    list->append(Step { target, std::move(action), QString() });
    limit(*list);
    m_lastRegistered = list;
    emit stateChanged();
}

void UndoManager::setActionName(const QString& name)
{
    if (!m_lastRegistered || m_lastRegistered->isEmpty())
        return;
    m_lastRegistered->last().name = name;
    emit stateChanged();
}

void UndoManager::removeAllActions(const QObject* target)
{
    auto sameTarget = [target](const Step& step) { return step.target.data() == target; };
    const qsizetype removed = m_undo.removeIf(sameTarget) + m_redo.removeIf(sameTarget);
    if (removed > 0)
        emit stateChanged();
}

QString UndoManager::undoActionName() const { return m_undo.isEmpty() ? QString() : m_undo.last().name; }

QString UndoManager::redoActionName() const { return m_redo.isEmpty() ? QString() : m_redo.last().name; }

bool UndoManager::undo() { return perform(m_undo, Mode::undoing); }

bool UndoManager::redo() { return perform(m_redo, Mode::redoing); }

bool UndoManager::perform(QList<Step>& from, Mode mode)
{
    if (m_mode != Mode::normal || from.isEmpty())
        return false;
    Step step = from.takeLast();
    // A step whose target is gone has nothing left to run.
    if (!step.target) {
        emit stateChanged();
        return false;
    }
    m_mode = mode;
    const bool performed = step.action();
    m_mode = Mode::normal;
    m_lastRegistered = nullptr;
    if (!performed)
        from.append(std::move(step)); // refused: the step stays undoable (or redoable)
    emit stateChanged();
    return performed;
}

void UndoManager::limit(QList<Step>& steps)
{
    if (steps.size() > levelsOfUndo)
        steps.remove(0, steps.size() - levelsOfUndo);
}

} // namespace zavovoz
