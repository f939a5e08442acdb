#include "Workspace/Pickers/SelectOptionPickerView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "Model/SelectCellText.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreRecords.h"
#include "Store/Views/StoreViews.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"
#include "Workspace/Pickers/SelectOptionChip.h"
#include "Workspace/Pickers/SelectOptionColorMenu.h"
#include "Workspace/Pickers/SelectOptionColors.h"
#include "Workspace/Pickers/SelectOptionPopoverFit.h"
#include "Workspace/Pickers/SelectOptionRows.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zavovoz {

namespace {

constexpr int pickerPadding = 16;
constexpr int noOptionsMinHeight = 72;

QScrollArea* clearScrollArea(Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(horizontal);
    scroll->setVerticalScrollBarPolicy(vertical);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    return scroll;
}

QWidget* transparentWidget()
{
    auto* widget = new QWidget;
    widget->setAutoFillBackground(false);
    return widget;
}

} // namespace

SelectOptionPickerView::SelectOptionPickerView(
    SpreadsheetStore& store, const TableCell& cell, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_cell(cell)
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("select-option-picker"));
    setFixedWidth(pickerWidth);
    Appearance::repaintOnChange(this);
    m_options = m_store.records().selectOptions(m_cell.column);
    m_selectedIDs = m_store.records().selectedOptionIDs(m_cell);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addLayout(makeHeader());

    m_chipScroll = clearScrollArea(Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff);
    auto* chipStrip = transparentWidget();
    m_chips = new QHBoxLayout(chipStrip);
    m_chips->setContentsMargins(pickerPadding, 0, pickerPadding, 12);
    m_chips->setSpacing(4);
    m_chipScroll->setWidget(chipStrip);
    m_chipScroll->viewport()->installEventFilter(this);
    layout->addWidget(m_chipScroll);

    auto* searchChrome = SheetTextFieldChrome::named(SheetFieldSize::regular, QStringLiteral("Search options"));
    searchChrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_searchField = searchChrome->lineEdit();
    m_searchField->setObjectName(QStringLiteral("select-option-search"));
    connect(m_searchField, &QLineEdit::textChanged, this, [this] { rebuildList(); });
    connect(m_searchField, &QLineEdit::returnPressed, this, &SelectOptionPickerView::createOption);
    auto* search = new QHBoxLayout;
    search->setContentsMargins(pickerPadding, 0, pickerPadding, pickerPadding);
    search->addWidget(searchChrome);
    layout->addLayout(search);
    layout->addWidget(new HairlineDivider);

    m_listScroll = clearScrollArea(Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded);
    m_listScroll->setFixedHeight(listHeight);
    auto* listContent = transparentWidget();
    listContent->setObjectName(QStringLiteral("select-option-list"));
    m_rows = new QVBoxLayout(listContent);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_listScroll->setWidget(listContent);
    layout->addWidget(m_listScroll);

    layout->addWidget(makeFooter());

    rebuild();
}

// The title with "Edit options", or "Editing options" while the options are edited.
QLayout* SelectOptionPickerView::makeHeader()
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(pickerPadding, pickerPadding, pickerPadding, pickerPadding);
    header->setSpacing(12);
    m_title = new SheetLabel(title(), DesignTokens::bodyMediumFont, DesignTokens::textPrimary);
    m_title->setToolTip(title());
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1);
    m_editOptionsButton = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Edit options"));
    m_editOptionsButton->setObjectName(QStringLiteral("select-option-edit-options"));
    connect(m_editOptionsButton, &QAbstractButton::clicked, this, &SelectOptionPickerView::beginEditingOptions);
    header->addWidget(m_editOptionsButton);
    m_editingLabel = new SheetLabel(
        QStringLiteral("Editing options"), DesignTokens::captionMediumFont, DesignTokens::textTertiary);
    header->addWidget(m_editingLabel);
    return header;
}

// Clear on the left; Cancel and Apply (or Done) on the right.
QWidget* SelectOptionPickerView::makeFooter()
{
    m_footer = new QWidget;
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(0);
    footer->addWidget(new HairlineDivider);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(pickerPadding, pickerPadding, pickerPadding, pickerPadding);
    buttons->setSpacing(8);
    m_clearButton = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Clear"));
    connect(m_clearButton, &QAbstractButton::clicked, this, &SelectOptionPickerView::clearSelection);
    m_cancelButton = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Cancel"));
    m_cancelButton->setRole(SheetButtonRole::cancel);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &SelectOptionPickerView::cancel);
    m_primaryButton = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Apply"));
    m_primaryButton->setObjectName(QStringLiteral("select-option-apply"));
    connect(m_primaryButton, &QAbstractButton::clicked, this, &SelectOptionPickerView::apply);
    buttons->addWidget(m_clearButton);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_primaryButton);
    footer->addLayout(buttons);
    return m_footer;
}

// --- state and derived values ---

QString SelectOptionPickerView::searchText() const { return m_searchField->text(); }

void SelectOptionPickerView::setSearchText(const QString& text) { m_searchField->setText(text); }

void SelectOptionPickerView::setNewOptionColorID(std::optional<SelectOptionColorID> color)
{
    m_newOptionColorID = color;
}

bool SelectOptionPickerView::isMultiple() const
{
    if (m_store.workbook().sheets().isEmpty())
        return false;
    return m_store.workbook().activeSheet().columnTypes().value(m_cell.column, SheetColumnType::text)
        == SheetColumnType::multiSelect;
}

QList<SelectOption> SelectOptionPickerView::selectedOptions() const
{
    QList<SelectOption> chosen;
    for (const QUuid& id : m_selectedIDs) {
        for (const SelectOption& option : m_options) {
            if (option.id == id) {
                chosen.append(option);
                break;
            }
        }
    }
    return chosen;
}

QList<SelectOption> SelectOptionPickerView::filteredOptions() const
{
    const QString query = TextServices::trimmed(searchText());
    if (query.isEmpty())
        return m_options;
    QList<SelectOption> found;
    for (const SelectOption& option : m_options) {
        if (option.label.contains(query, Qt::CaseInsensitive))
            found.append(option);
    }
    return found;
}

QString SelectOptionPickerView::newOptionLabel() const
{
    QString label = searchText();
    label.replace(QLatin1Char(','), QLatin1Char(' '));
    return TextServices::trimmed(label);
}

bool SelectOptionPickerView::canCreateOption() const
{
    const QString label = newOptionLabel();
    if (label.isEmpty())
        return false;
    const QString key = TextServices::folded(label);
    for (const SelectOption& option : m_options) {
        if (TextServices::folded(option.label) == key)
            return false;
    }
    return true;
}

bool SelectOptionPickerView::showsEmptyRow() const
{
    return !isMultiple() && !m_isEditingOptions && TextServices::trimmed(searchText()).isEmpty();
}

std::optional<SelectOptionColorID> SelectOptionPickerView::fallbackColorID(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).id == id)
            return selectOptionAutoColor(i);
    }
    return std::nullopt;
}

QString SelectOptionPickerView::title() const
{
    const QString title = m_store.views().columnTitle(m_cell.column);
    return title.isEmpty() ? QStringLiteral("Select option") : title;
}

// --- actions ---

void SelectOptionPickerView::choose(const SelectOption& option)
{
    if (isMultiple()) {
        toggle(option);
        return;
    }
    commit({ option.id });
}

void SelectOptionPickerView::toggle(const SelectOption& option)
{
    if (m_selectedIDs.contains(option.id))
        m_selectedIDs.removeAll(option.id);
    else
        m_selectedIDs.append(option.id);
    rebuild();
}

void SelectOptionPickerView::chooseNoOption() { commit({}); }

void SelectOptionPickerView::createOption()
{
    if (!canCreateOption())
        return;
    const SelectOptionColorID color = m_newOptionColorID.value_or(selectOptionAutoColor(m_options.size()));
    const SelectOption option(UuidText::createOrdered(), newOptionLabel(), color);
    m_options.append(option);
    m_newOptionColorID.reset();
    if (!m_isEditingOptions && !isMultiple()) {
        commit({ option.id });
        return;
    }
    if (!m_isEditingOptions)
        m_selectedIDs.append(option.id);
    // Emptying the search rebuilds the list.
    m_searchField->clear();
    rebuild();
    focusSearch();
}

void SelectOptionPickerView::removeSelectedID(const QUuid& id)
{
    m_selectedIDs.removeAll(id);
    rebuild();
}

void SelectOptionPickerView::clearSelection()
{
    m_selectedIDs.clear();
    rebuild();
}

void SelectOptionPickerView::beginEditingOptions()
{
    m_options = assigningAutomaticColors(m_options);
    m_isEditingOptions = true;
    rebuild();
}

void SelectOptionPickerView::deleteOption(const QUuid& id)
{
    m_options.removeIf([&id](const SelectOption& option) { return option.id == id; });
    m_selectedIDs.removeAll(id);
    rebuild();
}

void SelectOptionPickerView::renameOption(const QUuid& id, const QString& label)
{
    for (SelectOption& option : m_options) {
        if (option.id == id) {
            option.label = label;
            return;
        }
    }
}

void SelectOptionPickerView::recolorOption(const QUuid& id, SelectOptionColorID color)
{
    for (SelectOption& option : m_options) {
        if (option.id == id) {
            option.colorID = color;
            return;
        }
    }
}

void SelectOptionPickerView::apply() { commit(m_selectedIDs); }

void SelectOptionPickerView::cancel() { close(); }

void SelectOptionPickerView::commit(const QList<QUuid>& selection)
{
    if (m_isClosed)
        return;
    m_store.records().updateSelectCell(selection, m_options, m_cell);
    close();
}

void SelectOptionPickerView::close()
{
    if (m_isClosed)
        return;
    m_isClosed = true;
    if (m_onClose)
        m_onClose();
}

void SelectOptionPickerView::focusSearch()
{
    QPointer<QLineEdit> field(m_searchField);
    QTimer::singleShot(0, this, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

// --- the look ---

QWidget* SelectOptionPickerView::list() const { return m_listScroll->widget(); }

void SelectOptionPickerView::rebuild()
{
    const bool editing = m_isEditingOptions;
    m_editOptionsButton->setVisible(!editing);
    m_editingLabel->setVisible(editing);
    rebuildChips();
    rebuildList();
    rebuildFooter();
    fitHostingPopover(this);
}

void SelectOptionPickerView::rebuildChips()
{
    const bool shown = isMultiple() && !m_isEditingOptions;
    m_chipScroll->setVisible(shown);
    LayoutClearing::clear(*m_chips);
    if (!shown)
        return;
    for (const SelectOption& option : selectedOptions()) {
        const QUuid id = option.id;
        m_chips->addWidget(new SelectOptionChip(option, true, [this, id] { removeSelectedID(id); }));
    }
    m_chips->addWidget(new SelectOptionFocusButton([this] { focusSearch(); }));
    m_chips->addStretch(1);
    m_chipScroll->setFixedHeight(m_chipScroll->widget()->sizeHint().height());
}

void SelectOptionPickerView::rebuildList()
{
    LayoutClearing::clear(*m_rows);
    if (showsEmptyRow())
        m_rows->addWidget(new SelectOptionEmptyRow(m_selectedIDs.isEmpty(), [this] { chooseNoOption(); }));
    const QList<SelectOption> shown = filteredOptions();
    for (const SelectOption& option : shown) {
        if (m_isEditingOptions) {
            m_rows->addWidget(makeEditRow(option));
            continue;
        }
        m_rows->addWidget(new SelectOptionSelectableRow(
            option, m_selectedIDs.contains(option.id), isMultiple(), [this, option] { choose(option); }));
    }
    if (canCreateOption()) {
        auto* create = new SelectOptionCreateRow(newOptionLabel(), m_newOptionColorID, [this] { createOption(); });
        connect(create, &SelectOptionCreateRow::colorChosen, this,
            [this](SelectOptionColorID color) { m_newOptionColorID = color; });
        m_rows->addWidget(create);
    } else if (shown.isEmpty()) {
        auto* empty = new SheetLabel(QStringLiteral("No options"), DesignTokens::bodyFont, DesignTokens::textTertiary);
        empty->setObjectName(QStringLiteral("select-option-no-options"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(noOptionsMinHeight);
        m_rows->addWidget(empty);
    }
    m_rows->addStretch(1);
}

QWidget* SelectOptionPickerView::makeEditRow(const SelectOption& option)
{
    const QUuid id = option.id;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("select-option-edit-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(pickerPadding, 4, pickerPadding, 4);
    layout->setSpacing(8);
    auto* menu = new SelectOptionColorMenu(option.colorID, id, fallbackColorID(id), option.label);
    connect(menu, &SelectOptionColorMenu::colorChosen, this,
        [this, id](SelectOptionColorID color) { recolorOption(id, color); });
    layout->addWidget(menu);
    auto* chrome = SheetTextFieldChrome::named(SheetFieldSize::compact, QStringLiteral("Option"), option.label);
    chrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    QLineEdit* label = chrome->lineEdit();
    connect(label, &QLineEdit::textEdited, this, [this, id, menu](const QString& text) {
        renameOption(id, text);
        menu->setLabel(text);
    });
    layout->addWidget(chrome, 1);
    auto* remove = new SheetButton(SheetButtonVariant::icon);
    remove->setSymbol(QStringLiteral("xmark"));
    remove->setFixedSize(18, 18);
    remove->setToolTip(QStringLiteral("Delete option"));
    remove->setAccessibleName(QStringLiteral("Delete ") + option.label);
    connect(remove, &QAbstractButton::clicked, this, [this, id] { deleteOption(id); });
    layout->addWidget(remove);
    return row;
}

void SelectOptionPickerView::rebuildFooter()
{
    const bool multiple = isMultiple();
    m_footer->setVisible(multiple || m_isEditingOptions);
    m_clearButton->setVisible(multiple && !m_isEditingOptions && !m_selectedIDs.isEmpty());
    m_primaryButton->setText(m_isEditingOptions ? QStringLiteral("Done") : QStringLiteral("Apply"));
    m_primaryButton->updateGeometry();
}

bool SelectOptionPickerView::eventFilter(QObject* watched, QEvent* event)
{
    // The chip row has no scroll bar: a plain wheel turn moves it sideways.
    if (watched == m_chipScroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = m_chipScroll->horizontalScrollBar();
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 4);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SelectOptionPickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

void SelectOptionPickerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusSearch();
}

} // namespace zavovoz
