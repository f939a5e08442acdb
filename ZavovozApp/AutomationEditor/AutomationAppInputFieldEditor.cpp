#include "AutomationEditor/AutomationAppInputFieldEditor.h"

#include "AutomationEditor/AutomationAppRequestInputViews.h"
#include "AutomationEditor/AutomationDraftValueTemplateEditor.h"
#include "AutomationEditor/AutomationRedditSubredditField.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "AutomationEditor/AutomationTextInputFields.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "Support/TextServices.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zavovoz {

QVBoxLayout* appInputColumn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return column;
}

namespace {

using Kind = AutomationAppInputControlKind;

// A toggle's or the advanced group's title is a caption in the secondary text colour, in
// either appearance (a check box draws its title as window text, a tool button as button text).
void colorToggleLabel(QAbstractButton* toggle)
{
    QPalette palette = toggle->palette();
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::ButtonText }) {
        palette.setColor(role, DesignTokens::textSecondary.resolved());
        palette.setColor(QPalette::Disabled, role,
            DesignTokens::textSecondary.withOpacity(DesignTokens::disabledOpacity).resolved());
    }
    toggle->setPalette(palette);
}

void keepToggleLabelColored(QAbstractButton* toggle)
{
    colorToggleLabel(toggle);
    QObject::connect(&Appearance::instance(), &Appearance::changed, toggle, [toggle] { colorToggleLabel(toggle); });
}

} // namespace

QList<AutomationAppInputOptionDefinition> AutomationAppInputFieldEditor::pickerChoices(
    const AutomationAppInputFieldDefinition& field, const QString& value)
{
    const QString trimmed = TextServices::trimmed(value);
    QList<AutomationAppInputOptionDefinition> choices = field.options;
    if (!trimmed.isEmpty()
        && std::none_of(choices.begin(), choices.end(), [&](const auto& option) { return option.id == trimmed; }))
        choices.append({ trimmed, trimmed });
    return choices;
}

bool AutomationAppInputFieldEditor::toggleIsOn(const QString& value)
{
    return TextServices::trimmed(value).toLower() == QStringLiteral("true");
}

AutomationAppInputFieldEditor::AutomationAppInputFieldEditor(const QMap<QString, QString>& inputValues,
    const AutomationAppInputFieldDefinition& field, const AutomationTemplateTokenSources& sources, int maxWidth,
    AutomationAppInputWrite write, QWidget* parent)
    : QWidget(parent)
    , m_field(field)
{
    setObjectName(QStringLiteral("app-input-") + field.id);
    QVBoxLayout* column = appInputColumn(this, 8);
    const QString value = inputValues.value(field.id);
    const QString id = field.id;
    switch (field.controlKind) {
    case Kind::templateTextArea: {
        auto* editor = new AutomationDraftValueTemplateEditor(
            field.label, value, [write, id](const QString& text) { write(id, text); }, sources, true,
            field.placeholder.isEmpty() ? std::nullopt : std::optional<QString>(field.placeholder));
        m_control = editor;
        column->addWidget(editor);
        return;
    }
    case Kind::boolean: {
        auto* toggle = new QCheckBox(field.label);
        toggle->setFont(DesignTokens::captionFont.font());
        keepToggleLabelColored(toggle);
        toggle->setChecked(toggleIsOn(value));
        connect(toggle, &QCheckBox::toggled, this,
            [write, id](bool on) { write(id, on ? QStringLiteral("true") : QStringLiteral("false")); });
        m_toggle = toggle;
        m_control = toggle;
        setMaximumWidth(maxWidth);
        column->addWidget(toggle);
        return;
    }
    case Kind::picker: {
        QList<AutomationTextDropdownOption> options;
        for (const AutomationAppInputOptionDefinition& option : pickerChoices(field, value))
            options.append({ option.id, option.id, option.label });
        auto* picker = new AutomationTextDropdownField(field.label, field.placeholder, options, value, maxWidth);
        connect(picker, &AutomationTextDropdownField::selected, this,
            [write, id](const QString& choice) { write(id, choice); });
        m_control = picker;
        column->addWidget(picker);
        return;
    }
    case Kind::templateText:
    case Kind::integer:
    case Kind::number:
        break;
    }
    auto* line = new AutomationInlineTemplateTextField(field.label, field.placeholder, value, sources, maxWidth,
        [write, id](const QString& text) { write(id, text); });
    m_line = line->lineEdit();
    m_control = line;
    column->addWidget(line);
}

AutomationDraftAppInputValuesView::AutomationDraftAppInputValuesView(const QMap<QString, QString>& inputValues,
    const QString& appID, const QString& appActionID, const AutomationAppInputContext& context, QWidget* parent)
    : QWidget(parent)
{
    using Registry = AutomationAppRegistry;
    setObjectName(QStringLiteral("app-inputs"));
    QVBoxLayout* column = appInputColumn(this, 12);
    // The two requests with a layout of their own go by their exact ids.
    if (appID == Registry::postHogAppID && appActionID == Registry::postHogFetchActionID) {
        m_dedicated = new AutomationPostHogFetchUserEventsInputView(inputValues, context.sources, context.write);
        column->addWidget(m_dedicated);
        return;
    }
    const std::optional<AutomationAppActionDefinition> action = Registry::action(appID, appActionID);
    if (action && appID == Registry::quorvaneAppID && appActionID == Registry::companySearchActionID) {
        m_dedicated
            = new AutomationQuorvaneCompanySearchInputView(inputValues, *action, context.sources, context.write);
        column->addWidget(m_dedicated);
        return;
    }
    if (!action) {
        column->addWidget(
            new SheetInlineHint(QStringLiteral("Choose an app request."), SheetInlineHint::Tone::warning));
        return;
    }
    QList<QWidget*> advanced;
    for (const AutomationAppInputFieldDefinition& field : action->inputFields) {
        QWidget* editor = nullptr;
        if (appID == Registry::redditAppID && field.id == Registry::subredditInputID) {
            const AutomationAppInputWrite write = context.write;
            m_dedicated = editor
                = new AutomationRedditSubredditField(context.subredditList ? context.subredditList() : nullptr,
                    field.label, field.placeholder, inputValues.value(field.id), context.sources,
                    [write](const QString& text) { write(Registry::subredditInputID, text); });
        } else {
            auto* generic = new AutomationAppInputFieldEditor(inputValues, field, context.sources, 360, context.write);
            m_editors.append(generic);
            editor = generic;
        }
        if (field.isAdvanced)
            advanced.append(editor);
        else
            column->addWidget(editor);
    }
    if (!advanced.isEmpty())
        column->addWidget(makeAdvancedGroup(advanced, context));
}

// The advanced inputs under a toggle, open or shut as the form last had it.
QWidget* AutomationDraftAppInputValuesView::makeAdvancedGroup(
    const QList<QWidget*>& advanced, const AutomationAppInputContext& context)
{
    auto* group = new QWidget;
    group->setMaximumWidth(520);
    QVBoxLayout* groupColumn = appInputColumn(group, 8);
    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("app-inputs-advanced"));
    toggle->setText(QStringLiteral("Advanced"));
    toggle->setFont(DesignTokens::captionFont.font());
    keepToggleLabelColored(toggle);
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    // A disclosure title, not a button: no panel while open or pressed.
    toggle->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    groupColumn->addWidget(toggle);
    auto* content = new QWidget;
    QVBoxLayout* contentColumn = appInputColumn(content, 12);
    for (QWidget* editor : advanced)
        contentColumn->addWidget(editor);
    groupColumn->addWidget(content);
    const auto show = [toggle, content](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    };
    toggle->setChecked(context.isAdvancedExpanded);
    show(context.isAdvancedExpanded);
    connect(toggle, &QToolButton::toggled, content, [show, changed = context.advancedExpandedChanged](bool open) {
        show(open);
        if (changed)
            changed(open);
    });
    m_advancedToggle = toggle;
    return group;
}

} // namespace zavovoz
