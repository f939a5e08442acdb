#include "AutomationEditor/AutomationDraftValueTemplateEditor.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextAreaChrome.h"

#include <QEvent>
#include <QVBoxLayout>
#include <utility>

namespace zavovoz {

namespace {
constexpr int editorHeight = 156;
constexpr int editorMaxWidth = 520;
constexpr int menuInset = 36;
} // namespace

AutomationDraftValueTemplateEditor::AutomationDraftValueTemplateEditor(const QString& title, const QString& storageText,
    std::function<void(const QString&)> write, const AutomationTemplateTokenSources& sources, bool showsInsertMenus,
    const std::optional<QString>& placeholder, QWidget* parent)
    : QWidget(parent)
    , m_placeholderText(placeholder)
{
    setObjectName(QStringLiteral("value-template-editor"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* titleLabel = new SheetLabel(title, DesignTokens::captionFont, DesignTokens::textSecondary);
    titleLabel->setMaximumWidth(editorMaxWidth);
    stack->addWidget(titleLabel);

    m_editor = new AutomationTemplateTextEditor(
        storageText,
        [this, write = std::move(write)](const QString& text) {
            if (m_placeholder)
                m_placeholder->setVisible(showsPlaceholder(m_placeholderText, text));
            if (write)
                write(text);
        },
        sources, editorHeight, showsInsertMenus ? menuInset : 0, title);
    m_area = new SheetTextAreaChrome(editorHeight, m_editor);
    m_area->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_area->setMaximumWidth(editorMaxWidth);
    stack->addWidget(m_area);

    if (placeholder) {
        m_placeholder = new SheetLabel(*placeholder, DesignTokens::bodyFont, DesignTokens::textTertiary, m_area);
        m_placeholder->setObjectName(QStringLiteral("value-template-placeholder"));
        m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_placeholder->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        m_placeholder->setWordWrap(true);
        m_placeholder->setVisible(showsPlaceholder(placeholder, storageText));
    }
    if (showsInsertMenus) {
        m_menu = new AutomationTemplateInsertMenu(
            sources, AutomationTemplateInsertMenu::LabelPresentation::iconOnly, m_area);
        connect(m_menu, &AutomationTemplateInsertMenu::appendField, this,
            [this](const QUuid& id) { request(AutomationTemplateInsertMenu::tokenForField(id)); });
        connect(m_menu, &AutomationTemplateInsertMenu::appendTriggerOutput, this,
            [this](const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path) {
                request(AutomationTemplateInsertMenu::tokenForTriggerOutput(option, path));
            });
        connect(m_menu, &AutomationTemplateInsertMenu::appendActionOutput, this,
            [this](const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path) {
                request(AutomationTemplateInsertMenu::tokenForActionOutput(option, path));
            });
    }
    m_area->installEventFilter(this);
    placeOverlays();
}

bool AutomationDraftValueTemplateEditor::showsPlaceholder(
    const std::optional<QString>& placeholder, const QString& storageText)
{
    return placeholder.has_value() && storageText.trimmed().isEmpty();
}

bool AutomationDraftValueTemplateEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void AutomationDraftValueTemplateEditor::request(const QString& storageToken)
{
    m_request = AutomationTemplateInsertionRequest { QUuid::createUuid(), storageToken };
    m_editor->apply(*m_request);
}

void AutomationDraftValueTemplateEditor::placeOverlays()
{
    const QRect inner = m_area->rect();
    if (m_placeholder) {
        m_placeholder->setGeometry(inner.adjusted(8, 8, -8, -8));
        m_placeholder->raise();
    }
    if (m_menu && m_menu->isVisibleTo(m_area)) {
        const QSize size = m_menu->sizeHint();
        m_menu->setGeometry(inner.right() - 4 - size.width() + 1, inner.top() + 4, size.width(), size.height());
        m_menu->raise();
    }
}

} // namespace zavovoz
