#include "Workspace/Pickers/LookupFieldSetupView.h"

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

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zavovoz {

namespace {

QList<LinkedRecordFieldOption> lookupLinkChoices(SpreadsheetStore& store)
{
    const Workbook& workbook = store.workbook();
    return workbook.sheets().isEmpty() ? QList<LinkedRecordFieldOption>() : workbook.activeSheet().linkedFieldOptions();
}

} // namespace

LookupFieldSetup LookupFieldSetupView::initialSetup(SpreadsheetStore& store, qint64 column)
{
    if (const std::optional<LookupFieldSetup> stored = store.links().fields().lookupFieldSetup(column))
        return *stored;
    LookupFieldSetup setup;
    setup.column = column;
    const Workbook& workbook = store.workbook();
    if (!workbook.sheets().isEmpty())
        setup.fieldName = workbook.activeSheet().fieldName(std::max<qint64>(1, column));
    const QList<LinkedRecordFieldOption> links = lookupLinkChoices(store);
    setup.linkedFieldID = links.isEmpty() ? QUuid::createUuid() : links.first().id;
    const QList<LinkedRecordFieldOption> targets = store.links().fields().lookupTargetFieldOptions(setup.linkedFieldID);
    setup.targetFieldID = targets.isEmpty() ? QUuid::createUuid() : targets.first().id;
    return setup;
}

LookupFieldSetupView::LookupFieldSetupView(
    SpreadsheetStore& store, qint64 column, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_onClose(std::move(onClose))
    , m_setup(initialSetup(store, column))
{
    setObjectName(QStringLiteral("lookup-field-setup"));
    auto* stack = new QWidget;
    auto* rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    m_done = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Done"));
    rows->addWidget(new SheetPopoverHeader(QStringLiteral("Lookup"), m_done));

    auto* nameChrome
        = SheetTextFieldChrome::named(SheetFieldSize::regular, QStringLiteral("Field name"), m_setup.fieldName);
    // Drawn as never focused.
    nameChrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_fieldName = nameChrome->lineEdit();
    rows->addWidget(new SheetFormField(QStringLiteral("Field name"), DesignTokens::captionMediumFont, nameChrome));

    // The link picker keeps its natural width; the target picker is as wide as the form.
    m_linkedPicker = new QComboBox;
    m_linkedPicker->setAccessibleName(QStringLiteral("Linked record"));
    m_linkedPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* linkedRow = new QWidget;
    auto* linkedLayout = new QHBoxLayout(linkedRow);
    linkedLayout->setContentsMargins(0, 0, 0, 0);
    linkedLayout->addWidget(m_linkedPicker);
    linkedLayout->addStretch(1);
    rows->addWidget(new SheetFormField(QStringLiteral("Linked record"), DesignTokens::captionMediumFont, linkedRow));

    m_targetPicker = new QComboBox;
    m_targetPicker->setAccessibleName(QStringLiteral("Target field"));
    m_targetPicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rows->addWidget(
        new SheetFormField(QStringLiteral("Target field"), DesignTokens::captionMediumFont, m_targetPicker));

    m_noLinkHint = new SheetLabel(
        QStringLiteral("Add a linked record field first"), DesignTokens::captionMediumFont, DesignTokens::textTertiary);
    rows->addWidget(m_noLinkHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPopoverContainer(width, stack));

    connect(m_fieldName, &QLineEdit::textEdited, this, [this](const QString& text) { m_setup.fieldName = text; });
    connect(m_linkedPicker, &QComboBox::activated, this,
        [this](int index) { chooseLinkedField(m_linkedPicker->itemData(index).toUuid()); });
    connect(m_targetPicker, &QComboBox::activated, this,
        [this](int index) { m_setup.targetFieldID = m_targetPicker->itemData(index).toUuid(); });
    connect(m_done, &QAbstractButton::clicked, this, &LookupFieldSetupView::done);
    connect(&m_store, &SpreadsheetStore::workbookChanged, this, &LookupFieldSetupView::refreshLists);
    refreshLists();
}

bool LookupFieldSetupView::showsNoLinkHint() const { return !m_noLinkHint->isHidden(); }

bool LookupFieldSetupView::canApply() const
{
    return !lookupLinkChoices(m_store).isEmpty()
        && !m_store.links().fields().lookupTargetFieldOptions(m_setup.linkedFieldID).isEmpty();
}

void LookupFieldSetupView::chooseLinkedField(const QUuid& fieldID)
{
    m_setup.linkedFieldID = fieldID;
    const QList<LinkedRecordFieldOption> targets = m_store.links().fields().lookupTargetFieldOptions(fieldID);
    if (!targets.isEmpty())
        m_setup.targetFieldID = targets.first().id;
    refreshLists();
}

void LookupFieldSetupView::done()
{
    if (!canApply())
        return;
    const LookupFieldSetup setup = m_setup;
    const std::function<void()> onClose = m_onClose;
    m_store.links().fields().applyLookupFieldSetup(setup);
    if (onClose)
        onClose();
}

void LookupFieldSetupView::refreshLists()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const QList<LinkedRecordFieldOption> links = lookupLinkChoices(m_store);
    m_linkedPicker->clear();
    for (const LinkedRecordFieldOption& link : links)
        m_linkedPicker->addItem(columnTypeIcon(link.type), link.name, link.id);
    m_linkedPicker->setCurrentIndex(m_linkedPicker->findData(m_setup.linkedFieldID));
    m_targetPicker->clear();
    for (const LinkedRecordFieldOption& field :
        m_store.links().fields().lookupTargetFieldOptions(m_setup.linkedFieldID))
        m_targetPicker->addItem(columnTypeIcon(field.type), field.name, field.id);
    m_targetPicker->setCurrentIndex(m_targetPicker->findData(m_setup.targetFieldID));
    m_noLinkHint->setVisible(links.isEmpty());
    m_done->setEnabled(canApply());
    m_refreshing = false;
}

} // namespace zavovoz
