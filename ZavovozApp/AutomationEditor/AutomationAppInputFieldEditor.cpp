#include "AutomationEditor/AutomationAppInputFieldEditor.h"

#include "AutomationEditor/AutomationDraftValueTemplateEditor.h"
#include "AutomationEditor/AutomationTemplateInsertMenu.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "Support/TextServices.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zavovoz {

namespace {

using Kind = AutomationAppInputControlKind;

QVBoxLayout* appInputColumn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return column;
}

} // namespace

QString AutomationAppInputFieldEditor::appendTemplateToken(const QString& text, const QString& token)
{
    return TextServices::trimmed(text).isEmpty() ? token : text + QLatin1Char(' ') + token;
}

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
    // A one-line template: the text and the icon-only insert menu in one input box.
    column->addWidget(new SheetLabel(field.label, DesignTokens::captionFont, DesignTokens::textSecondary));
    auto* chrome = new SheetTextFieldChrome(SheetFieldSize::regular);
    m_line = chrome->lineEdit();
    m_line->setPlaceholderText(field.placeholder);
    m_line->setAccessibleName(field.label);
    m_line->setText(value);
    connect(m_line, &QLineEdit::textEdited, this, [write, id](const QString& text) { write(id, text); });
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(chrome, 1);
    auto* menu = new AutomationTemplateInsertMenu(sources, AutomationTemplateInsertMenu::LabelPresentation::iconOnly);
    rowLayout->addWidget(menu, 0, Qt::AlignVCenter);
    row->setMaximumWidth(maxWidth);
    const auto append = [this, write, id](const QString& token) {
        const QString next = appendTemplateToken(m_line->text(), token);
        m_line->setText(next);
        write(id, next);
    };
    connect(menu, &AutomationTemplateInsertMenu::appendField, this,
        [append](const QUuid& fieldID) { append(AutomationTemplateInsertMenu::tokenForField(fieldID)); });
    connect(menu, &AutomationTemplateInsertMenu::appendTriggerOutput, this,
        [append](const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path) {
            append(AutomationTemplateInsertMenu::tokenForTriggerOutput(option, path));
        });
    connect(menu, &AutomationTemplateInsertMenu::appendActionOutput, this,
        [append](const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path) {
            append(AutomationTemplateInsertMenu::tokenForActionOutput(option, path));
        });
    m_control = row;
    column->addWidget(row);
}

AutomationDraftAppInputValuesView::AutomationDraftAppInputValuesView(const QMap<QString, QString>& inputValues,
    const QString& appID, const QString& appActionID, const AutomationTemplateTokenSources& sources,
    AutomationAppInputWrite write, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("app-inputs"));
    QVBoxLayout* column = appInputColumn(this, 12);
    const std::optional<AutomationAppActionDefinition> action = AutomationAppRegistry::action(appID, appActionID);
    if (!action) {
        column->addWidget(
            new SheetInlineHint(QStringLiteral("Choose an app request."), SheetInlineHint::Tone::warning));
        return;
    }
    QList<AutomationAppInputFieldEditor*> advanced;
    for (const AutomationAppInputFieldDefinition& field : action->inputFields) {
        auto* editor = new AutomationAppInputFieldEditor(inputValues, field, sources, 360, write);
        m_editors.append(editor);
        if (field.isAdvanced)
            advanced.append(editor);
        else
            column->addWidget(editor);
    }
    if (advanced.isEmpty())
        return;
    auto* group = new QWidget;
    group->setMaximumWidth(520);
    QVBoxLayout* groupColumn = appInputColumn(group, 8);
    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("app-inputs-advanced"));
    toggle->setText(QStringLiteral("Advanced"));
    toggle->setFont(DesignTokens::captionFont.font());
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    groupColumn->addWidget(toggle);
    auto* content = new QWidget;
    QVBoxLayout* contentColumn = appInputColumn(content, 12);
    for (AutomationAppInputFieldEditor* editor : advanced)
        contentColumn->addWidget(editor);
    content->setVisible(false);
    groupColumn->addWidget(content);
    connect(toggle, &QToolButton::toggled, content, [toggle, content](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    m_advancedToggle = toggle;
    column->addWidget(group);
}

} // namespace zavovoz
