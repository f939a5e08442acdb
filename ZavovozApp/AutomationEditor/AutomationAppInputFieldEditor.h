#pragma once
// The editors of an app step's request inputs. AutomationAppInputFieldEditor picks a control by
// the input's kind: a one-line template text with an insert menu (texts and numbers), the
// multi-line template editor, an on/off switch stored as "true" or "false", or a dropdown of
// the input's choices that keeps a stored value no choice offers. AutomationDraftAppInputValuesView
// shows the company search's and the PostHog event fetch's own layouts, else one editor per
// input of the chosen request (the Reddit search's subreddit with its list), the advanced ones
// folded under "Advanced", or a hint when the request is unknown. Every edit is written at once
// under the input's id, also an empty text; nothing is parsed or removed. Owned by their Qt
// parent; main thread.

#include "Automation/AutomationAppRegistry.h"
#include "AutomationEditor/AutomationTemplateTokenSources.h"

#include <QMap>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace zavovoz {

class AutomationRedditSubredditList;

// A top-left aligned column without margins, as every app input view lays out its rows.
QVBoxLayout* appInputColumn(QWidget* owner, int spacing);

using AutomationAppInputWrite = std::function<void(const QString& inputID, const QString& value)>;

class AutomationAppInputFieldEditor : public QWidget {
    Q_OBJECT
public:
    AutomationAppInputFieldEditor(const QMap<QString, QString>& inputValues,
        const AutomationAppInputFieldDefinition& field, const AutomationTemplateTokenSources& sources, int maxWidth,
        AutomationAppInputWrite write, QWidget* parent = nullptr);

    // The input's options, and the stored value (trimmed) when no option has it.
    static QList<AutomationAppInputOptionDefinition> pickerChoices(
        const AutomationAppInputFieldDefinition& field, const QString& value);
    static bool toggleIsOn(const QString& value);

    const AutomationAppInputFieldDefinition& field() const { return m_field; }
    // The one control of the input's kind; the others are null.
    QLineEdit* lineEdit() const { return m_line; }
    QAbstractButton* toggle() const { return m_toggle; }
    QWidget* control() const { return m_control; }

private:
    AutomationAppInputFieldDefinition m_field;
    QLineEdit* m_line = nullptr;
    QAbstractButton* m_toggle = nullptr;
    QWidget* m_control = nullptr;
};

// What the request inputs get from the form besides the values.
struct AutomationAppInputContext {
    AutomationTemplateTokenSources sources;
    AutomationAppInputWrite write;
    // The form's subreddit list, asked for only when the Reddit search's subreddit shows.
    std::function<AutomationRedditSubredditList*()> subredditList;
    // Whether "Advanced" starts open, and what hears it opened or closed.
    bool isAdvancedExpanded = false;
    std::function<void(bool)> advancedExpandedChanged;
};

class AutomationDraftAppInputValuesView : public QWidget {
    Q_OBJECT
public:
    AutomationDraftAppInputValuesView(const QMap<QString, QString>& inputValues, const QString& appID,
        const QString& appActionID, const AutomationAppInputContext& context, QWidget* parent = nullptr);

    // The generic editors; empty for the two requests with their own layout.
    QList<AutomationAppInputFieldEditor*> editors() const { return m_editors; }
    // The company search's or the event fetch's view, the Reddit search's subreddit; else null.
    QWidget* dedicatedView() const { return m_dedicated; }
    // Null without advanced inputs.
    QAbstractButton* advancedToggle() const { return m_advancedToggle; }

private:
    QWidget* makeAdvancedGroup(const QList<QWidget*>& advanced, const AutomationAppInputContext& context);

    QList<AutomationAppInputFieldEditor*> m_editors;
    QWidget* m_dedicated = nullptr;
    QAbstractButton* m_advancedToggle = nullptr;
};

} // namespace zavovoz
