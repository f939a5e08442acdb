#include "Workspace/Pickers/ButtonFieldSetupView.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"
#include "DesignSystem/Surfaces/SheetPopoverHeader.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreViews.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

QLineEdit* addButtonSetupField(QVBoxLayout* rows, const QString& title, const QString& text)
{
    auto* chrome = SheetTextFieldChrome::named(SheetFieldSize::regular, title, text);
    // Drawn as never focused.
    chrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    QLineEdit* field = chrome->lineEdit();
    rows->addWidget(new SheetFormField(title, DesignTokens::captionMediumFont, chrome));
    return field;
}

} // namespace

ButtonFieldSetupView::ButtonFieldSetupView(
    SpreadsheetStore& store, qint64 column, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_onClose(std::move(onClose))
    , m_setup(store.views().buttonFieldSetup(column).value_or(
          store.views().defaultButtonFieldSetup(column, ButtonFieldAction::sendSMS)))
{
    setObjectName(QStringLiteral("button-field-setup"));
    auto* stack = new QWidget;
    auto* rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    m_done = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Done"));
    rows->addWidget(new SheetPopoverHeader(QStringLiteral("Button"), m_done));
    m_fieldName = addButtonSetupField(rows, QStringLiteral("Field name"), m_setup.fieldName);
    m_label = addButtonSetupField(rows, QStringLiteral("Button label"), m_setup.label);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPopoverContainer(width, stack));

    connect(m_fieldName, &QLineEdit::textEdited, this, [this](const QString& text) { m_setup.fieldName = text; });
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString& text) { m_setup.label = text; });
    connect(m_done, &QAbstractButton::clicked, this, &ButtonFieldSetupView::done);
}

void ButtonFieldSetupView::done()
{
    const ButtonFieldSetup setup = m_setup;
    const std::function<void()> onClose = m_onClose;
    m_store.views().applyButtonFieldSetup(setup);
    if (onClose)
        onClose();
}

} // namespace zavovoz
