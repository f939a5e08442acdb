#pragma once
// The editors of an app step's request inputs. AutomationAppInputFieldEditor picks a control by
// the input's kind: a one-line template text with an insert menu (texts and numbers), the
// multi-line template editor, an on/off switch stored as "true" or "false", or a dropdown of
// the input's choices that keeps a stored value no choice offers. AutomationDraftAppInputValuesView
// shows one editor per input of the chosen request, the advanced ones folded under "Advanced",
// or a hint when the request is unknown. Every edit is written at once under the input's id,
// also an empty text; nothing is parsed or removed. Owned by their Qt parent; main thread.

#include "Automation/AutomationAppRegistry.h"
#include "AutomationEditor/AutomationTemplateTokenSources.h"

#include <QMap>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLineEdit;

namespace zavovoz {

using AutomationAppInputWrite = std::function<void(const QString& inputID, const QString& value)>;

class AutomationAppInputFieldEditor : public QWidget {
    Q_OBJECT
public:
    AutomationAppInputFieldEditor(const QMap<QString, QString>& inputValues,
        const AutomationAppInputFieldDefinition& field, const AutomationTemplateTokenSources& sources, int maxWidth,
        AutomationAppInputWrite write, QWidget* parent = nullptr);

    // The token at the end of the text, after one space unless the text is blank.
    static QString appendTemplateToken(const QString& text, const QString& token);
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

class AutomationDraftAppInputValuesView : public QWidget {
    Q_OBJECT
public:
    AutomationDraftAppInputValuesView(const QMap<QString, QString>& inputValues, const QString& appID,
        const QString& appActionID, const AutomationTemplateTokenSources& sources, AutomationAppInputWrite write,
        QWidget* parent = nullptr);

    QList<AutomationAppInputFieldEditor*> editors() const { return m_editors; }
    // Null without advanced inputs.
    QAbstractButton* advancedToggle() const { return m_advancedToggle; }

private:
    QList<AutomationAppInputFieldEditor*> m_editors;
    QAbstractButton* m_advancedToggle = nullptr;
};

} // namespace zavovoz
