#include "AutomationEditor/TemplateEditor/AutomationTemplateSuggestionPopup.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zavovoz {

AutomationTemplateSuggestionPopup::AutomationTemplateSuggestionPopup(QWidget* owner)
    // A tool-tip window: shown without being activated on every platform, so the editor keeps
    // the keyboard focus; a popup window would grab the keyboard.
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_picker(new AutomationValuePickerContentView(AutomationValuePickerContent({}, QString())))
{
    setObjectName(QStringLiteral("template-suggestions"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Choose value"));
    setAccessibleDescription(QStringLiteral("Choose value. Search or click a row to insert it."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picker);
    // Typing belongs to the editor; the search field only shows the query.
    m_picker->searchField()->setReadOnly(true);
    m_picker->searchField()->setFocusPolicy(Qt::NoFocus);
    adjustSize();
}

void AutomationTemplateSuggestionPopup::showContent(const QList<AutomationValuePickerNode>& roots, const QString& query)
{
    m_picker->reset(AutomationValuePickerContent(roots, query));
}

void AutomationTemplateSuggestionPopup::place(const QRect& anchor)
{
    move(AutomationValuePickerContentView::windowPosition(
        anchor, size(), parentWidget() ? parentWidget()->screen() : nullptr));
}

} // namespace zavovoz
