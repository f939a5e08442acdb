#include "AutomationEditor/AutomationDraftRowParts.h"

#include "AutomationEditor/AutomationTemplateInsertMenu.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextAreaChrome.h"

#include <QHBoxLayout>
#include <utility>

namespace zavovoz::AutomationDraftRowParts {

QWidget* titleLine(const QString& title, const QString& addLabel, int maxWidth, SheetButton** button)
{
    auto* line = new QWidget;
    line->setMaximumWidth(maxWidth);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SheetLabel(title, DesignTokens::captionFont, DesignTokens::textTertiary));
    row->addStretch(1);
    auto* add = new SheetButton(SheetButtonVariant::link, addLabel);
    add->setSymbol(QStringLiteral("plus"));
    add->setObjectName(QStringLiteral("draft-rows-add"));
    row->addWidget(add);
    if (button)
        *button = add;
    return line;
}

QWidget* valueField(const QString& title, const QString& storageText, std::function<void(const QString&)> write,
    const AutomationTemplateTokenSources& sources, const QString& accessibilityLabel,
    AutomationTemplateTextEditor** editor)
{
    constexpr int height = 42;
    auto* text
        = new AutomationTemplateTextEditor(storageText, std::move(write), sources, height, 0, accessibilityLabel);
    text->setObjectName(QStringLiteral("draft-row-value"));
    auto* area = new SheetTextAreaChrome(height, text);
    area->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    area->setMaximumWidth(520);
    if (editor)
        *editor = text;
    return new SheetFormField(title, DesignTokens::captionFont, area);
}

QWidget* actionLine(const AutomationTemplateTokenSources& sources, AutomationTemplateTextEditor* editor,
    const QString& removeLabel, std::function<void()> remove)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* menu = new AutomationTemplateInsertMenu(sources, AutomationTemplateInsertMenu::LabelPresentation::title);
    // Each choice is a request of its own, so the same value can go in twice.
    const auto insert = [editor](const QString& token) { editor->apply({ QUuid::createUuid(), token }); };
    QObject::connect(menu, &AutomationTemplateInsertMenu::appendField, editor,
        [insert](const QUuid& id) { insert(AutomationTemplateInsertMenu::tokenForField(id)); });
    QObject::connect(menu, &AutomationTemplateInsertMenu::appendTriggerOutput, editor,
        [insert](const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path) {
            insert(AutomationTemplateInsertMenu::tokenForTriggerOutput(option, path));
        });
    QObject::connect(menu, &AutomationTemplateInsertMenu::appendActionOutput, editor,
        [insert](const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path) {
            insert(AutomationTemplateInsertMenu::tokenForActionOutput(option, path));
        });
    row->addWidget(menu);
    auto* button = new SheetButton(SheetButtonVariant::icon);
    button->setSymbol(QStringLiteral("minus.circle"));
    button->setObjectName(QStringLiteral("draft-row-remove"));
    button->setAccessibleName(removeLabel);
    button->setToolTip(removeLabel);
    QObject::connect(button, &SheetButton::clicked, button, [remove = std::move(remove)] { remove(); });
    row->addWidget(button);
    row->addStretch(1);
    return line;
}

} // namespace zavovoz::AutomationDraftRowParts
