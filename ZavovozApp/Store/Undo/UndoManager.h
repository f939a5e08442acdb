#pragma once
// A window's undo manager, the one the Edit menu's Undo and Redo items drive. Actions are
// registered with a target and named; an action registered while an undo runs becomes the
// redo step, one registered while a redo runs becomes the undo step, and any other
// registration clears the redo list. An action answers false when it refused to run: it then
// stays where it was, so the menu and the owner's history stay in step.
// Owned by the window; main thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace zavovoz {

class UndoManager : public QObject {
    Q_OBJECT
public:
    using Action = std::function<bool()>;

    explicit UndoManager(QObject* parent = nullptr);

    // Each list keeps at most this many steps, dropping the oldest.
    static constexpr qsizetype levelsOfUndo = 100;

    void registerUndo(const QObject* target, Action action);
    // Names the step registered last.
    void setActionName(const QString& name);
    void removeAllActions(const QObject* target);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // The names the menu shows; empty without a step.
    QString undoActionName() const;
    QString redoActionName() const;
    qsizetype undoCount() const { return m_undo.size(); }
    qsizetype redoCount() const { return m_redo.size(); }
    bool isUndoing() const { return m_mode == Mode::undoing; }
    bool isRedoing() const { return m_mode == Mode::redoing; }

    // Runs the newest step; false when there is none or it refused.
    bool undo();
    bool redo();

signals:
    void stateChanged();

private:
    enum class Mode { normal, undoing, redoing };
    struct Step {
        QPointer<const QObject> target;
        Action action;
        QString name;
    };

    bool perform(QList<Step>& from, Mode mode);
    static void limit(QList<Step>& steps);

    QList<Step> m_undo;
    QList<Step> m_redo;
    Mode m_mode = Mode::normal;
    QList<Step>* m_lastRegistered = nullptr;
};

} // namespace zavovoz
