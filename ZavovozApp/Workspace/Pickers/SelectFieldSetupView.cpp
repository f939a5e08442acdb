#include "Workspace/Pickers/SelectFieldSetupView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"
#include "DesignSystem/Surfaces/SheetPopoverHeader.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreRecords.h"
#include "Support/UuidText.h"
#include "Workspace/Pickers/SelectOptionColorMenu.h"
#include "Workspace/Pickers/SelectOptionColors.h"
#include "Workspace/Pickers/SelectOptionPopoverFit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

SelectFieldSetupView::SelectFieldSetupView(
    SpreadsheetStore& store, qint64 column, std::function<void()> onClose, QWidget* parent)
    : SelectFieldSetupView(store, column, std::move(onClose), store.records().selectFieldSetup(column), parent)
{
}

SelectFieldSetupView::SelectFieldSetupView(
    SpreadsheetStore& store, qint64 column, std::function<void()> onClose, SelectFieldSetup setup, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_column(column)
    , m_onClose(std::move(onClose))
    , m_setup(std::move(setup))
    , m_initialSetup(m_setup)
{
    setObjectName(QStringLiteral("select-field-setup"));
    Appearance::repaintOnChange(this);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    m_doneButton = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Done"));
    m_doneButton->setObjectName(QStringLiteral("select-field-setup-done"));
    connect(m_doneButton, &QAbstractButton::clicked, this, &SelectFieldSetupView::save);
    m_header = new SheetPopoverHeader(title(), m_doneButton);
    stack->addWidget(m_header);

    auto* nameChrome
        = SheetTextFieldChrome::named(SheetFieldSize::regular, QStringLiteral("Field name"), m_setup.fieldName);
    nameChrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_nameField = nameChrome->lineEdit();
    m_nameField->setObjectName(QStringLiteral("select-field-setup-name"));
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString& text) { m_setup.fieldName = text; });
    stack->addWidget(new SheetFormField(QStringLiteral("Field name"), DesignTokens::captionMediumFont, nameChrome));

    auto* options = new QVBoxLayout;
    options->setSpacing(8);
    options->addWidget(
        new SheetLabel(QStringLiteral("Options"), DesignTokens::captionMediumFont, DesignTokens::textTertiary));
    m_optionRows = new QVBoxLayout;
    m_optionRows->setSpacing(4);
    options->addLayout(m_optionRows);
    m_addButton = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Add option"));
    m_addButton->setObjectName(QStringLiteral("select-field-setup-add"));
    m_addButton->setSymbol(QStringLiteral("plus"));
    connect(m_addButton, &QAbstractButton::clicked, this, &SelectFieldSetupView::addOption);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_addButton);
    addRow->addStretch(1);
    options->addLayout(addRow);
    stack->addLayout(options);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPopoverContainer(popoverWidth, content));
    rebuildOptions();
}

QString SelectFieldSetupView::title() const
{
    return m_setup.allowsMultiple ? QStringLiteral("Multi select") : QStringLiteral("Single select");
}

QLineEdit* SelectFieldSetupView::optionField(qsizetype index) const
{
    return index >= 0 && index < m_optionFields.size() ? m_optionFields.at(index) : nullptr;
}

void SelectFieldSetupView::addOption()
{
    const qsizetype count = m_setup.options.size();
    m_setup.options.append(SelectOption(UuidText::createOrdered(),
        QStringLiteral("Option ") + QString::number(count + 1), selectOptionAutoColor(count)));
    rebuildOptions();
}

void SelectFieldSetupView::removeOption(qsizetype index)
{
    if (index < 0 || index >= m_setup.options.size())
        return;
    const QUuid id = m_setup.options.at(index).id;
    m_setup.options.removeIf([&id](const SelectOption& option) { return option.id == id; });
    rebuildOptions();
}

void SelectFieldSetupView::save()
{
    if (m_isSaved)
        return;
    m_isSaved = true;
    m_setup.column = m_column;
    m_initialSetup.column = m_column;
    // Nothing changed, nothing is written. Options without a colour of their own keep none, so
    // they go on in the tint the grid draws them in.
    if (m_setup != m_initialSetup) {
        m_store.records().configureSelectField(m_setup);
        emit saved();
    }
    if (m_onClose)
        m_onClose();
}

void SelectFieldSetupView::rebuildOptions()
{
    LayoutClearing::clear(*m_optionRows);
    m_optionFields.clear();
    for (qsizetype i = 0; i < m_setup.options.size(); ++i) {
        const SelectOption& option = m_setup.options.at(i);
        const QUuid id = option.id;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("select-field-setup-option"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // Without a colour of its own the option shows the grid's tint of its id.
        auto* menu = new SelectOptionColorMenu(option.colorID, id, std::nullopt, option.label);
        // Rows are rebuilt whenever the list changes, so the place is found again by id.
        const auto placeOf = [this, id] {
            for (qsizetype at = 0; at < m_setup.options.size(); ++at) {
                if (m_setup.options.at(at).id == id)
                    return at;
            }
            return qsizetype(-1);
        };
        connect(menu, &SelectOptionColorMenu::colorChosen, this, [this, placeOf](SelectOptionColorID color) {
            if (const qsizetype at = placeOf(); at >= 0)
                m_setup.options[at].colorID = color;
        });
        layout->addWidget(menu);
        auto* chrome = SheetTextFieldChrome::named(SheetFieldSize::compact, QStringLiteral("Option"), option.label);
        chrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
        QLineEdit* label = chrome->lineEdit();
        connect(label, &QLineEdit::textEdited, this, [this, placeOf, menu](const QString& text) {
            if (const qsizetype at = placeOf(); at >= 0)
                m_setup.options[at].label = text;
            menu->setLabel(text);
        });
        m_optionFields.append(label);
        layout->addWidget(chrome, 1);
        auto* remove = new SheetButton(SheetButtonVariant::icon);
        remove->setSymbol(QStringLiteral("xmark"));
        remove->setFixedSize(18, 18);
        remove->setToolTip(QStringLiteral("Remove option"));
        remove->setAccessibleName(QStringLiteral("Remove ") + option.label);
        connect(remove, &QAbstractButton::clicked, this, [this, placeOf] { removeOption(placeOf()); });
        layout->addWidget(remove);
        m_optionRows->addWidget(row);
    }
    fitHostingPopover(this);
}

void SelectFieldSetupView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
