#include "Grid/ColumnCreationPopoverView.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/FontToken.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"
#include "DesignSystem/Surfaces/SheetPopoverHeader.h"
#include "DesignSystem/SymbolTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

const FontToken fieldTitleFont { 12, QFont::Medium };

} // namespace

ColumnCreationPopoverView::ColumnCreationPopoverView(QList<SheetColumnType> availableTypes,
    std::function<void(const QString& name, SheetColumnType type)> onCreate, std::function<void()> onCancel,
    QWidget* parent)
    : QWidget(parent)
    , m_availableTypes(std::move(availableTypes))
    , m_onCreate(std::move(onCreate))
    , m_onCancel(std::move(onCancel))
{
    auto* stack = new QWidget;
    auto* rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    rows->addWidget(new SheetPopoverHeader(QStringLiteral("New column")));

    auto* nameChrome = SheetTextFieldChrome::named(SheetFieldSize::regular, QStringLiteral("Column name"));
    // Drawn as never focused: the field keeps its plain border while typed in.
    nameChrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_nameField = nameChrome->lineEdit();
    rows->addWidget(new SheetFormField(QStringLiteral("Column name"), fieldTitleFont, nameChrome));

    m_typePicker = new QComboBox;
    m_typePicker->setAccessibleName(QStringLiteral("Column type"));
    m_typePicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (SheetColumnType type : m_availableTypes)
        m_typePicker->addItem(columnTypeIcon(type), presentation(type).title, QVariant::fromValue(int(type)));
    rows->addWidget(new SheetFormField(QStringLiteral("Column type"), fieldTitleFont, m_typePicker));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_cancelButton = new SheetButton(SheetButtonVariant::link, QStringLiteral("Cancel"));
    m_cancelButton->setRole(SheetButtonRole::cancel);
    m_createButton = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Create"));
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_createButton);
    rows->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPopoverContainer(width, stack));

    setColumnType(SheetColumnType::text);
    connect(m_typePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < m_availableTypes.size())
            m_columnType = m_availableTypes.at(index);
    });
    connect(m_nameField, &QLineEdit::textChanged, this, &ColumnCreationPopoverView::updateCreateButton);
    connect(m_nameField, &QLineEdit::returnPressed, this, &ColumnCreationPopoverView::create);
    connect(m_createButton, &QAbstractButton::clicked, this, &ColumnCreationPopoverView::create);
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    updateCreateButton();
}

QString ColumnCreationPopoverView::columnName() const { return m_nameField->text(); }

void ColumnCreationPopoverView::setColumnType(SheetColumnType type)
{
    m_columnType = type;
    // A type that is not offered shows no entry.
    m_typePicker->setCurrentIndex(int(m_availableTypes.indexOf(type)));
}

bool ColumnCreationPopoverView::canCreate() const { return !m_nameField->text().trimmed().isEmpty(); }

void ColumnCreationPopoverView::create()
{
    if (!canCreate() || !m_onCreate)
        return;
    m_onCreate(m_nameField->text().trimmed(), m_columnType);
}

void ColumnCreationPopoverView::updateCreateButton() { m_createButton->setEnabled(canCreate()); }

void ColumnCreationPopoverView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QPointer<QLineEdit> field(m_nameField);
    QTimer::singleShot(0, this, [field] {
        if (field && field->isVisible())
            field->setFocus(Qt::PopupFocusReason);
    });
}

} // namespace zavovoz
