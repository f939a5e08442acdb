#include "AutomationEditor/AutomationRecordUpdatedFieldSelector.h"

#include "AutomationEditor/AutomationSidebarSection.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Chips/SheetChip.h"
#include "DesignSystem/ColumnTypeLabel.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/Surfaces/SheetPopover.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zavovoz {
namespace {

SafeSymbol* symbol(const QString& name, ColorToken color, qreal size)
{
    auto* icon = new SafeSymbol(name, name);
    icon->setColor(color);
    icon->setGlyphSize(size);
    return icon;
}

SafeSymbol* checkMark(bool isSelected)
{
    return isSelected ? symbol(QStringLiteral("checkmark.circle.fill"), DesignTokens::plum, 13)
                      : symbol(QStringLiteral("circle"), DesignTokens::textTertiary, 13);
}

} // namespace

AutomationRecordUpdatedFieldSelectorRow::AutomationRecordUpdatedFieldSelectorRow(
    bool isSelected, const QString& accessibleName, QWidget* parent)
    : HoverButton(parent)
    , m_isSelected(isSelected)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    // The labels set WindowText; a button's children would otherwise take ButtonText.
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(32);
    setToolTip(accessibleName);
    setAccessibleName(accessibleName);
    setAccessibleDescription(isSelected ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    Appearance::repaintOnChange(this);
}

AutomationRecordUpdatedFieldSelectorRow::AutomationRecordUpdatedFieldSelectorRow(
    const LinkedRecordFieldOption& field, bool isSelected, QWidget* parent)
    : AutomationRecordUpdatedFieldSelectorRow(isSelected, field.name, parent)
{
    auto* label = new ColumnTypeLabel(field.type, field.name);
    for (SheetLabel* text : label->findChildren<SheetLabel*>())
        text->setFont(DesignTokens::bodyFont.font());
    addContent(label, nullptr);
}

AutomationRecordUpdatedFieldSelectorRow::AutomationRecordUpdatedFieldSelectorRow(const QString& title,
    const std::optional<QString>& subtitle, const QString& systemImage, bool isSelected, QWidget* parent)
    : AutomationRecordUpdatedFieldSelectorRow(isSelected, title, parent)
{
    auto* icon = symbol(systemImage, DesignTokens::textPrimary, 14);
    icon->setFixedWidth(18);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    m_title = new SheetElidedLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary);
    texts->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new SheetElidedLabel(*subtitle, DesignTokens::captionFont, DesignTokens::textTertiary);
        texts->addWidget(m_subtitle);
    }
    addContent(icon, texts);
}

void AutomationRecordUpdatedFieldSelectorRow::addContent(QWidget* leading, QLayout* texts)
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    m_leading = leading;
    m_check = checkMark(m_isSelected);
    if (texts) {
        layout->addWidget(leading);
        layout->addLayout(texts, 1);
    } else {
        layout->addWidget(leading, 1);
    }
    // At least 8 of free space, plus the stack spacing a spacer keeps on its far side.
    layout->addSpacing(8 + 8);
    layout->addWidget(m_check);
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AutomationRecordUpdatedFieldSelectorRow::paintEvent(QPaintEvent*)
{
    paintRoundedHoverFill(DesignTokens::cornerRadius);
}

// The rounded rectangle takes the clicks: its cut corners do not.
bool AutomationRecordUpdatedFieldSelectorRow::hitButton(const QPoint& pos) const
{
    return KitShapes::roundedRectHolds(QRectF(rect()), DesignTokens::cornerRadius, pos);
}

AutomationRecordUpdatedFieldSelector::AutomationRecordUpdatedFieldSelector(const WatchedFieldIDs& selection,
    const QList<LinkedRecordFieldOption>& fieldOptions, bool isDisabled, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_fields(fieldOptions)
    , m_isDisabled(isDisabled)
    , m_control(
          new SheetInputContainerChrome(SheetFieldSize::regular, SheetInputContainerChrome::Hover::followsPointer))
    , m_summary(new SheetLabel(
          QString(), DesignTokens::bodyFont, isDisabled ? DesignTokens::textTertiary : DesignTokens::textPrimary))
    , m_chips(new QWidget)
    , m_previewSummary(new SheetLabel(QString(), DesignTokens::captionFont, DesignTokens::textSecondary))
{
    setObjectName(QStringLiteral("trigger-form-watched-fields"));
    m_control->setObjectName(QStringLiteral("trigger-form-watched-fields-box"));
    m_control->setToolTip(QStringLiteral("Choose which fields should trigger record updates"));
    m_control->setCursor(isDisabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_control->setFocusPolicy(Qt::TabFocus);
    m_control->addWidget(m_summary, 1);
    m_control->addWidget(symbol(QStringLiteral("chevron.up.chevron.down"), DesignTokens::textTertiary, 10));
    m_control->installEventFilter(this);
    if (isDisabled) {
        m_control->setEnabled(false);
        auto* fade = new QGraphicsOpacityEffect(m_control);
        fade->setOpacity(0.55);
        m_control->setGraphicsEffect(fade);
    }
    // Neither the summary nor the chips widen the form: the summary is cut, the chips give way
    // to the summary when they do not fit.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_chips->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_previewSummary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* chipRow = new QHBoxLayout(m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(4);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_control);
    column->addWidget(m_chips);
    column->addWidget(m_previewSummary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AutomationFormField(QStringLiteral("Fields"), content));
    refresh();
}

QString AutomationRecordUpdatedFieldSelector::summary() const
{
    return AutomationWatchedFields::summary(
        m_selection, m_fields, AutomationWatchedFields::missingFieldIDs(m_selection, m_fields));
}

void AutomationRecordUpdatedFieldSelector::setSelection(const WatchedFieldIDs& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    refresh();
    if (m_popover)
        buildRows();
}

void AutomationRecordUpdatedFieldSelector::write(const WatchedFieldIDs& selection)
{
    m_selection = selection;
    refresh();
    emit selectionWritten(selection);
    // Queued: the clicked row must outlive its own handler.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_popover)
                buildRows();
        },
        Qt::QueuedConnection);
}

void AutomationRecordUpdatedFieldSelector::refresh()
{
    const QString text = summary();
    m_summary->setText(text);
    m_control->setAccessibleName(QStringLiteral("Fields, ") + text);
    LayoutClearing::clear(*m_chips->layout());
    const bool previews = m_selection && !m_selection->isEmpty();
    if (previews) {
        for (const QString& title :
            AutomationWatchedFields::previewChipTitles(AutomationWatchedFields::chosenNames(m_selection, m_fields)))
            m_chips->layout()->addWidget(new SheetChip(title, std::nullopt, std::nullopt, SheetChip::Tone::neutral));
        static_cast<QHBoxLayout*>(m_chips->layout())->addStretch(1);
    }
    m_previewSummary->setText(text);
    m_chips->setVisible(previews);
    m_previewSummary->setVisible(false);
    if (previews)
        fitPreview();
}

void AutomationRecordUpdatedFieldSelector::fitPreview()
{
    if (!m_selection || m_selection->isEmpty())
        return;
    // The chips when they fit the width, otherwise the summary in their place.
    const bool fits = width() <= 0 || m_chips->layout()->minimumSize().width() <= width();
    m_chips->setVisible(fits);
    m_previewSummary->setVisible(!fits);
}

void AutomationRecordUpdatedFieldSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPreview();
}

QStringList AutomationRecordUpdatedFieldSelector::previewTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_chips->layout()->count(); ++i) {
        if (auto* chip = qobject_cast<SheetChip*>(m_chips->layout()->itemAt(i)->widget()))
            titles.append(chip->accessibleName());
    }
    return titles;
}

bool AutomationRecordUpdatedFieldSelector::previewShowsChips() const { return !m_chips->isHidden(); }

bool AutomationRecordUpdatedFieldSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            togglePopover();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                togglePopover();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AutomationRecordUpdatedFieldSelector::togglePopover()
{
    if (m_isDisabled)
        return;
    if (m_popover) {
        m_popover->close();
        return;
    }
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* search = new SheetTextFieldChrome(SheetFieldSize::compact);
    search->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_search = search->lineEdit();
    m_search->setPlaceholderText(QStringLiteral("Find a field"));
    m_search->setAccessibleName(QStringLiteral("Find a field"));
    m_search->setText(m_searchText);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        buildRows();
    });
    stack->addWidget(search);
    stack->addWidget(new HairlineDivider);
    auto* list = new QWidget;
    m_rowStack = new QVBoxLayout(list);
    m_rowStack->setContentsMargins(0, 0, 0, 0);
    m_rowStack->setSpacing(2);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    stack->addWidget(scroll);
    buildRows();
    scroll->setFixedHeight(qMin(280, list->sizeHint().height()));

    auto* popover = new SheetPopover(new SheetPopoverContainer(320, content), this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // The press that closes the popover, on the box too, goes no further.
    popover->setAttribute(Qt::WA_NoMouseReplay);
    connect(popover, &SheetPopover::closed, this, [this, popover] {
        if (m_popover != popover)
            return;
        m_popover = nullptr;
        m_search = nullptr;
        m_rowStack = nullptr;
        m_rows.clear();
    });
    m_popover = popover;
    popover->showBelow(m_control);
}

void AutomationRecordUpdatedFieldSelector::addRow(AutomationRecordUpdatedFieldSelectorRow* row)
{
    m_rowStack->addWidget(row);
    m_rows.append(row);
}

void AutomationRecordUpdatedFieldSelector::buildRows()
{
    if (!m_rowStack)
        return;
    LayoutClearing::clear(*m_rowStack);
    m_rows.clear();
    auto* all = new AutomationRecordUpdatedFieldSelectorRow(
        QStringLiteral("All fields"), std::nullopt, QStringLiteral("tablecells"), !m_selection);
    addRow(all);
    connect(all, &QAbstractButton::clicked, this, [this] { write(std::nullopt); });
    const QList<QUuid> chosen = m_selection.value_or(QList<QUuid>());
    for (const LinkedRecordFieldOption& field : AutomationWatchedFields::filteredFieldOptions(m_fields, m_searchText)) {
        auto* fieldRow = new AutomationRecordUpdatedFieldSelectorRow(field, chosen.contains(field.id));
        addRow(fieldRow);
        connect(fieldRow, &QAbstractButton::clicked, this,
            [this, id = field.id] { write(AutomationWatchedFields::toggledField(m_selection, id, m_fields)); });
    }
    for (const QUuid& id : AutomationWatchedFields::missingFieldIDs(m_selection, m_fields)) {
        auto* missing = new AutomationRecordUpdatedFieldSelectorRow(AutomationWatchedFields::deletedFieldTitle(),
            QStringLiteral("Remove this missing field"), QStringLiteral("exclamationmark.triangle"), true);
        addRow(missing);
        connect(missing, &QAbstractButton::clicked, this,
            [this, id] { write(AutomationWatchedFields::removingMissingField(m_selection, id, m_fields)); });
    }
    m_rowStack->addStretch(1);
}

} // namespace zavovoz
