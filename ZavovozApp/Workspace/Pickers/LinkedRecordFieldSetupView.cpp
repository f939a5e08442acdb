#include "Workspace/Pickers/LinkedRecordFieldSetupView.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"
#include "DesignSystem/Surfaces/SheetPopoverHeader.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Links/StoreLinkFields.h"
#include "Store/Links/StoreLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zavovoz {

namespace {

QCheckBox* linkSetupToggle(const QString& title, bool on)
{
    auto* toggle = new QCheckBox(title);
    toggle->setFont(DesignTokens::bodyFont.font());
    toggle->setChecked(on);
    return toggle;
}

} // namespace

LinkedRecordFieldSetup LinkedRecordFieldSetupView::initialSetup(SpreadsheetStore& store, qint64 column)
{
    StoreLinks& links = store.links();
    if (const std::optional<LinkedRecordFieldSetup> stored = links.fields().linkedRecordFieldSetup(column))
        return *stored;
    LinkedRecordFieldSetup setup;
    setup.column = column;
    const Workbook& workbook = store.workbook();
    if (!workbook.sheets().isEmpty())
        setup.fieldName = workbook.activeSheet().fieldName(std::max<qint64>(1, column));
    const QList<LinkedRecordTableOption> tables = links.fields().linkedRecordTableOptions();
    setup.targetTableID = tables.isEmpty() ? QUuid::createUuid() : tables.first().id;
    const QList<LinkedRecordFieldOption> fields
        = tables.isEmpty() ? QList<LinkedRecordFieldOption>() : links.fields().fieldOptions(tables.first().id);
    setup.displayFieldID = fields.isEmpty() ? QUuid::createUuid() : fields.first().id;
    setup.allowsMultiple = true;
    setup.inverseFieldID.reset();
    setup.createsReverseField = true;
    setup.reverseFieldName = workbook.sheets().isEmpty() ? QString() : workbook.activeSheet().name();
    return setup;
}

LinkedRecordFieldSetupView::LinkedRecordFieldSetupView(
    SpreadsheetStore& store, qint64 column, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_column(column)
    , m_onClose(std::move(onClose))
    , m_setup(initialSetup(store, column))
{
    setObjectName(QStringLiteral("linked-record-field-setup"));
    auto* stack = new QWidget;
    auto* rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    m_done = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Done"));
    rows->addWidget(new SheetPopoverHeader(QStringLiteral("Linked record"), m_done));

    auto* nameChrome
        = SheetTextFieldChrome::named(SheetFieldSize::regular, QStringLiteral("Field name"), m_setup.fieldName);
    // The setup's fields are drawn as never focused.
    nameChrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_fieldName = nameChrome->lineEdit();
    rows->addWidget(new SheetFormField(QStringLiteral("Field name"), DesignTokens::captionMediumFont, nameChrome));

    m_tablePicker = new QComboBox;
    m_tablePicker->setAccessibleName(QStringLiteral("Link to table"));
    m_tablePicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rows->addWidget(
        new SheetFormField(QStringLiteral("Link to table"), DesignTokens::captionMediumFont, m_tablePicker));

    m_displayPicker = new QComboBox;
    m_displayPicker->setAccessibleName(QStringLiteral("Display field"));
    m_displayPicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rows->addWidget(
        new SheetFormField(QStringLiteral("Display field"), DesignTokens::captionMediumFont, m_displayPicker));

    m_allowsMultiple = linkSetupToggle(QStringLiteral("Allow multiple records"), m_setup.allowsMultiple);
    rows->addWidget(m_allowsMultiple);

    auto* reverse = new QVBoxLayout;
    reverse->setSpacing(8);
    m_reverseField = linkSetupToggle(QStringLiteral("Show reverse field"), m_setup.createsReverseField);
    reverse->addWidget(m_reverseField);
    auto* reverseChrome = SheetTextFieldChrome::named(
        SheetFieldSize::compact, QStringLiteral("Reverse field"), m_setup.reverseFieldName);
    reverseChrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_reverseNameChrome = reverseChrome;
    m_reverseName = reverseChrome->lineEdit();
    reverse->addWidget(reverseChrome);
    rows->addLayout(reverse);

    m_noTableHint = new SheetLabel(
        QStringLiteral("Add another table first"), DesignTokens::captionMediumFont, DesignTokens::textTertiary);
    rows->addWidget(m_noTableHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPopoverContainer(width, stack));

    connectControls();
    refreshLists();
    updateReverseNameField();
}

void LinkedRecordFieldSetupView::connectControls()
{
    connect(m_fieldName, &QLineEdit::textEdited, this, [this](const QString& text) { m_setup.fieldName = text; });
    connect(
        m_reverseName, &QLineEdit::textEdited, this, [this](const QString& text) { m_setup.reverseFieldName = text; });
    connect(m_allowsMultiple, &QCheckBox::toggled, this, [this](bool on) { m_setup.allowsMultiple = on; });
    connect(m_reverseField, &QCheckBox::toggled, this, [this](bool on) {
        m_setup.createsReverseField = on;
        updateReverseNameField();
    });
    connect(m_tablePicker, &QComboBox::activated, this,
        [this](int index) { chooseTargetTable(m_tablePicker->itemData(index).toUuid()); });
    connect(m_displayPicker, &QComboBox::activated, this,
        [this](int index) { m_setup.displayFieldID = m_displayPicker->itemData(index).toUuid(); });
    connect(m_done, &QAbstractButton::clicked, this, &LinkedRecordFieldSetupView::done);
    connect(&m_store, &SpreadsheetStore::workbookChanged, this, &LinkedRecordFieldSetupView::refreshLists);
}

bool LinkedRecordFieldSetupView::showsNoTableHint() const { return !m_noTableHint->isHidden(); }

void LinkedRecordFieldSetupView::chooseTargetTable(const QUuid& tableID)
{
    m_setup.targetTableID = tableID;
    const QList<LinkedRecordFieldOption> fields = m_store.links().fields().fieldOptions(tableID);
    if (!fields.isEmpty())
        m_setup.displayFieldID = fields.first().id;
    refreshLists();
}

void LinkedRecordFieldSetupView::done()
{
    // The store validates; the popover closes whatever it did.
    const LinkedRecordFieldSetup setup = m_setup;
    const std::function<void()> onClose = m_onClose;
    m_store.links().fields().applyLinkedRecordFieldSetup(setup);
    if (onClose)
        onClose();
}

void LinkedRecordFieldSetupView::refreshLists()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    StoreLinks& links = m_store.links();
    const QList<LinkedRecordTableOption> tables = links.fields().linkedRecordTableOptions();
    m_tablePicker->clear();
    for (const LinkedRecordTableOption& table : tables)
        m_tablePicker->addItem(table.name, table.id);
    // A target that is not offered leaves the picker without a choice.
    m_tablePicker->setCurrentIndex(m_tablePicker->findData(m_setup.targetTableID));
    m_displayPicker->clear();
    for (const LinkedRecordFieldOption& field : links.fields().fieldOptions(m_setup.targetTableID))
        m_displayPicker->addItem(columnTypeIcon(field.type), field.name, field.id);
    m_displayPicker->setCurrentIndex(m_displayPicker->findData(m_setup.displayFieldID));
    m_noTableHint->setVisible(tables.isEmpty());
    m_refreshing = false;
}

void LinkedRecordFieldSetupView::updateReverseNameField()
{
    // Turning the toggle off hides the name without clearing it.
    m_reverseNameChrome->setVisible(m_setup.createsReverseField && !m_setup.inverseFieldID);
}

} // namespace zavovoz
