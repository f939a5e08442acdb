#include "AutomationEditor/AutomationTextInputFields.h"

#include "AutomationEditor/AutomationTemplateInsertMenu.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "Support/TextServices.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

// The title over the input, 8 points apart, left-aligned.
QVBoxLayout* titledColumn(QWidget* owner, const QString& title)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(new SheetLabel(title, DesignTokens::captionFont, DesignTokens::textSecondary));
    return column;
}

} // namespace

AutomationInlineTemplateTextField::AutomationInlineTemplateTextField(const QString& title, const QString& placeholder,
    const QString& text, const AutomationTemplateTokenSources& sources, int maxWidth, AutomationTextWrite write,
    QWidget* accessory, QWidget* parent)
    : QWidget(parent)
    , m_write(std::move(write))
    , m_line(new QLineEdit)
    , m_menu(new AutomationTemplateInsertMenu(sources, AutomationTemplateInsertMenu::LabelPresentation::iconOnly))
{
    QVBoxLayout* column = titledColumn(this, title);
    auto* box = new SheetInputContainerChrome(SheetFieldSize::regular);
    box->setMaximumWidth(maxWidth);
    m_line->setPlaceholderText(placeholder);
    m_line->setAccessibleName(title);
    m_line->setText(text);
    box->addWidget(m_line, 1);
    if (accessory)
        box->addWidget(accessory);
    box->addWidget(m_menu);
    column->addWidget(box);
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString& typed) { m_write(typed); });
    connect(m_menu, &AutomationTemplateInsertMenu::appendField, this,
        [this](const QUuid& fieldID) { appendToken(AutomationTemplateInsertMenu::tokenForField(fieldID)); });
    connect(m_menu, &AutomationTemplateInsertMenu::appendTriggerOutput, this,
        [this](const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path) {
            appendToken(AutomationTemplateInsertMenu::tokenForTriggerOutput(option, path));
        });
    connect(m_menu, &AutomationTemplateInsertMenu::appendActionOutput, this,
        [this](const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path) {
            appendToken(AutomationTemplateInsertMenu::tokenForActionOutput(option, path));
        });
}

QString AutomationInlineTemplateTextField::appendTemplateToken(const QString& text, const QString& token)
{
    return TextServices::trimmed(text).isEmpty() ? token : text + QLatin1Char(' ') + token;
}

void AutomationInlineTemplateTextField::replaceText(const QString& text)
{
    m_line->setText(text);
    m_write(text);
}

void AutomationInlineTemplateTextField::appendToken(const QString& token)
{
    replaceText(appendTemplateToken(m_line->text(), token));
}

AutomationPlainTextField::AutomationPlainTextField(
    const QString& title, const QString& placeholder, const QString& text, AutomationTextWrite write, QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* column = titledColumn(this, title);
    auto* chrome = new SheetTextFieldChrome(SheetFieldSize::regular);
    chrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    chrome->setFixedWidth(112);
    m_line = chrome->lineEdit();
    m_line->setPlaceholderText(placeholder);
    m_line->setAccessibleName(title);
    m_line->setText(text);
    connect(m_line, &QLineEdit::textEdited, this, std::move(write));
    column->addWidget(chrome);
}

} // namespace zavovoz
