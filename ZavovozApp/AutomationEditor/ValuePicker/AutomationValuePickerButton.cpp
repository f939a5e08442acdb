#include "AutomationEditor/ValuePicker/AutomationValuePickerButton.h"

#include "AutomationEditor/ValuePicker/AutomationValuePickerContentView.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

AutomationValuePickerButton::AutomationValuePickerButton(
    const AutomationTemplateTokenSources& sources, LabelPresentation presentation, QWidget* parent)
    : QWidget(parent)
    , m_sources(sources)
{
    setObjectName(QStringLiteral("value-picker-button"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (AutomationValuePickerContent::rootNodes(sources).isEmpty()) {
        hide();
        return;
    }
    const QString label = QStringLiteral("Choose value");
    if (presentation == LabelPresentation::iconOnly) {
        m_button = SheetButton::inputAccessory(QStringLiteral("plus"), label);
    } else {
        m_button = new SheetButton(SheetButtonVariant::outline, label);
        m_button->setSymbol(QStringLiteral("plus.circle"));
        m_button->setFont(DesignTokens::captionFont.font());
    }
    m_button->setObjectName(QStringLiteral("value-picker-open"));
    m_button->setAccessibleName(label);
    m_button->setToolTip(QStringLiteral("Choose a record field or previous step value"));
    layout->addWidget(m_button);
    connect(m_button, &SheetButton::clicked, this, &AutomationValuePickerButton::present);
}

bool AutomationValuePickerButton::isPresented() const { return m_popover && m_popover->isVisible(); }

AutomationValuePickerContentView* AutomationValuePickerButton::picker() const
{
    return isPresented() ? m_popover->findChild<AutomationValuePickerContentView*>() : nullptr;
}

void AutomationValuePickerButton::present()
{
    if (!m_button || isPresented())
        return;
    // Each opening starts on the root groups with an empty search.
    auto* popover = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    popover->setObjectName(QStringLiteral("value-picker-popover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new AutomationValuePickerContentView(
        AutomationValuePickerContent(AutomationValuePickerContent::rootNodes(m_sources), QString()));
    layout->addWidget(view);
    connect(view, &AutomationValuePickerContentView::selected, this,
        [this, popover](const AutomationValuePickerSelection& selection) {
            emit selected(selection);
            popover->close();
        });
    m_popover = popover;
    popover->adjustSize();
    // Four points clear of the button, above or below.
    const QRect anchor = QRect(m_button->mapToGlobal(QPoint(0, 0)), m_button->size()).adjusted(0, -4, 0, 4);
    popover->move(AutomationValuePickerContentView::windowPosition(anchor, popover->size(), m_button->screen()));
    popover->show();
}

} // namespace zavovoz
