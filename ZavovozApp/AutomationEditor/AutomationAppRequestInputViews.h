#pragma once
// The two app requests whose inputs the action form lays out itself. The company search shows
// a "Many companies" / "One company" switch: one company asks for a name or organisation
// number, many companies for the filters; the country shows in both. The mode is the stored
// "searchMode" when it is exactly "single" or "many", else inferred from the filters typed;
// switching only hides inputs, their values stay. The PostHog event fetch shows four fixed
// inputs: the user and the event as templates, the day count and the limit as plain texts.
// Every edit is written at once under the input's id. Owned by their Qt parent; main thread.

#include "Automation/AutomationAppRegistry.h"
#include "AutomationEditor/AutomationAppInputFieldEditor.h"

#include <QMap>
#include <QWidget>

namespace zavovoz {

class AutomationInlineTemplateTextField;
class AutomationPlainTextField;
class SheetSegmentedControl;

class AutomationQuorvaneCompanySearchInputView : public QWidget {
    Q_OBJECT
public:
    AutomationQuorvaneCompanySearchInputView(const QMap<QString, QString>& inputValues,
        const AutomationAppActionDefinition& actionDefinition, const AutomationTemplateTokenSources& sources,
        AutomationAppInputWrite write, QWidget* parent = nullptr);

    // "single" or "many".
    static QString searchMode(const QMap<QString, QString>& inputValues);
    QString searchMode() const { return searchMode(m_values); }
    SheetSegmentedControl* modePicker() const { return m_modePicker; }
    QList<AutomationAppInputFieldEditor*> editors() const { return m_editors; }
    // Null when the request has no such input.
    AutomationAppInputFieldEditor* editor(const QString& inputID) const;

private:
    // The editor of the request's input, or null when it has none.
    AutomationAppInputFieldEditor* addEditor(QLayout* layout, const QString& inputID, int maxWidth);
    void write(const QString& inputID, const QString& value);
    void showMode();

    const AutomationAppActionDefinition m_definition;
    const AutomationTemplateTokenSources m_sources;
    const AutomationAppInputWrite m_write;
    // What the editors wrote since the view was made, so the inferred mode follows them.
    QMap<QString, QString> m_values;
    SheetSegmentedControl* m_modePicker;
    QList<AutomationAppInputFieldEditor*> m_editors;
    QWidget* m_query = nullptr;
    QWidget* m_filters = nullptr;
};

class AutomationPostHogFetchUserEventsInputView : public QWidget {
    Q_OBJECT
public:
    AutomationPostHogFetchUserEventsInputView(const QMap<QString, QString>& inputValues,
        const AutomationTemplateTokenSources& sources, AutomationAppInputWrite write, QWidget* parent = nullptr);

    AutomationInlineTemplateTextField* userField() const { return m_user; }
    AutomationInlineTemplateTextField* eventField() const { return m_event; }
    AutomationPlainTextField* daysField() const { return m_days; }
    AutomationPlainTextField* limitField() const { return m_limit; }

private:
    AutomationInlineTemplateTextField* m_user;
    AutomationInlineTemplateTextField* m_event;
    AutomationPlainTextField* m_days;
    AutomationPlainTextField* m_limit;
};

} // namespace zavovoz
