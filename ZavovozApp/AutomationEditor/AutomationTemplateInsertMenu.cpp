#include "AutomationEditor/AutomationTemplateInsertMenu.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"

#include <QHBoxLayout>
#include <QMenu>

namespace zavovoz {

AutomationTemplateInsertMenu::AutomationTemplateInsertMenu(
    const AutomationTemplateTokenSources& sources, LabelPresentation presentation, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("template-insert-menu"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (sources.isEmpty()) {
        hide();
        return;
    }
    const QString label = QStringLiteral("Choose value");
    if (presentation == LabelPresentation::iconOnly)
        m_button = SheetButton::inputAccessory(QStringLiteral("plus"), label);
    else {
        m_button = new SheetButton(SheetButtonVariant::outline, label);
        m_button->setSymbol(QStringLiteral("plus.circle"));
    }
    m_button->setObjectName(QStringLiteral("template-insert-button"));
    m_button->setAccessibleName(label);
    m_button->setToolTip(QStringLiteral("Choose a record field or previous step value"));
    layout->addWidget(m_button);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("template-insert-choices"));
    m_menu->setFont(DesignTokens::bodyFont.font());
    if (!sources.fieldOptions.isEmpty()) {
        m_menu->addSection(QStringLiteral("Fields"));
        for (const LinkedRecordFieldOption& field : sources.fieldOptions) {
            const QUuid id = field.id;
            connect(m_menu->addAction(columnTypeIcon(field.type), field.name), &QAction::triggered, this,
                [this, id] { emit appendField(id); });
        }
    }
    if (!sources.triggerOutputOptions.isEmpty()) {
        m_menu->addSection(QStringLiteral("Trigger"));
        for (const AutomationTriggerOutputOption& option : sources.triggerOutputOptions) {
            QAction* action = m_menu->addAction(QStringLiteral("Webhook payload"));
            action->setToolTip(option.sampleValue);
            connect(action, &QAction::triggered, this, [this, option] { emit appendTriggerOutput(option, {}); });
        }
    }
    if (!sources.actionOutputOptions.isEmpty()) {
        m_menu->addSection(QStringLiteral("Previous steps"));
        for (const AutomationActionOutputOption& option : sources.actionOutputOptions) {
            QAction* action = m_menu->addAction(menuSymbolIcon(option.systemImage), option.displayTitle());
            connect(action, &QAction::triggered, this, [this, option] { emit appendActionOutput(option, {}); });
        }
    }
    connect(m_button, &SheetButton::clicked, this,
        [this] { m_menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height()))); });
}

QString AutomationTemplateInsertMenu::tokenForField(const QUuid& fieldID)
{
    return AutomationTemplateRenderer::fieldToken(fieldID);
}

QString AutomationTemplateInsertMenu::tokenForTriggerOutput(
    const AutomationTriggerOutputOption&, const std::optional<AutomationJSONPath>& path)
{
    return AutomationTemplateRenderer::webhookPayloadToken(path);
}

QString AutomationTemplateInsertMenu::tokenForActionOutput(
    const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path)
{
    return AutomationTemplateRenderer::stepOutputToken(option.actionID, path);
}

} // namespace zavovoz
