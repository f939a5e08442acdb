#include "Workspace/Pickers/LinkedRecordPickerView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Chips/SheetChip.h"
#include "DesignSystem/ColorToken.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/HoverAnimation.h"
#include "DesignSystem/Rows/SheetRowStyle.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "Links/LinkedRecordNames.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinks.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QVBoxLayout>

namespace zavovoz {

// The list's rows: the candidates at the positions of the latest search.
class LinkedRecordCandidateListModel : public QAbstractListModel {
public:
    enum Role { subtitleRole = Qt::UserRole + 1, selectedRole, idRole };

    explicit LinkedRecordCandidateListModel(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    void setRows(std::shared_ptr<const LinkedRecordCandidateFilter> filter, QList<qsizetype> positions)
    {
        beginResetModel();
        m_filter = std::move(filter);
        m_positions = std::move(positions);
        endResetModel();
    }
    void setSelected(const QSet<QUuid>& selected)
    {
        m_selected = selected;
        if (!m_positions.isEmpty())
            emit dataChanged(index(0), index(int(m_positions.size()) - 1), { selectedRole });
    }
    const LinkedRecordCandidate& candidate(int row) const { return m_filter->candidates().at(m_positions.at(row)); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_positions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_positions.size())
            return {};
        const LinkedRecordCandidate& shown = candidate(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return shown.displayName;
        case subtitleRole:
            return shown.detail;
        case selectedRole:
            return m_selected.contains(shown.id);
        case idRole:
            return shown.id;
        default:
            return {};
        }
    }

private:
    std::shared_ptr<const LinkedRecordCandidateFilter> m_filter;
    QList<qsizetype> m_positions;
    QSet<QUuid> m_selected;
};

namespace {

constexpr int linkedRecordRowMinHeight = 48;
constexpr int linkedRecordRowHorizontalInset = 8;
constexpr int linkedRecordRowVerticalInset = 2;

QRectF linkedRecordRowSurface(const QRect& row)
{
    return QRectF(row).adjusted(linkedRecordRowHorizontalInset, linkedRecordRowVerticalInset,
        -linkedRecordRowHorizontalInset, -linkedRecordRowVerticalInset);
}

// The list whose rows take clicks and hover on their rounded rectangle only and whose hover eases
// in and out, as the kit's rows do: the row under the pointer eases in while the one it left eases
// out.
class LinkedRecordCandidateList : public QListView {
public:
    explicit LinkedRecordCandidateList(QWidget* parent = nullptr)
        : QListView(parent)
        , m_hovers { new HoverAnimation(viewport()), new HoverAnimation(viewport()) }
    {
    }

    // Whether the last release of the button fell on a row's rounded rectangle.
    bool releasedOnRowSurface() const { return m_releasedOnRowSurface; }
    // Whether the pointer is over the row's rounded rectangle.
    bool isHovered(const QModelIndex& index) const
    {
        return index.isValid() && m_hovered[m_current] == index && m_hovers[m_current]->isOn();
    }
    // 0 at rest, 1 hovered, eased between.
    qreal hoverProgress(const QModelIndex& index) const
    {
        for (int slot = 0; slot < 2; ++slot) {
            if (index.isValid() && m_hovered[slot] == index)
                return m_hovers[slot]->progress();
        }
        return 0;
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        hover(rowOnSurface(event->position().toPoint()));
        QListView::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        hover(QModelIndex());
        QListView::leaveEvent(event);
    }
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::Leave)
            hover(QModelIndex());
        return QListView::viewportEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_releasedOnRowSurface = rowOnSurface(event->position().toPoint()).isValid();
        QListView::mouseReleaseEvent(event);
    }

private:
    // The row whose rounded rectangle holds the point; the insets around it belong to no row.
    QModelIndex rowOnSurface(const QPoint& pos) const
    {
        const QModelIndex index = indexAt(pos);
        if (!index.isValid()
            || !KitShapes::roundedRectHolds(linkedRecordRowSurface(visualRect(index)), SheetRowStyle::radius, pos))
            return {};
        return index;
    }

    void hover(const QModelIndex& index)
    {
        if (m_hovered[m_current] == index && m_hovers[m_current]->isOn())
            return;
        m_hovers[m_current]->setOn(false);
        if (!index.isValid())
            return;
        m_current = 1 - m_current;
        m_hovered[m_current] = index;
        m_hovers[m_current]->setOn(true);
    }

    HoverAnimation* m_hovers[2];
    QPersistentModelIndex m_hovered[2];
    int m_current = 0;
    bool m_releasedOnRowSurface = false;
};

// Draws a row as the kit's selectable list row: hover first, then selection, in a rounded
// rectangle inside the insets; title over the detail, both cut with an ellipsis.
class LinkedRecordRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), linkedRecordRowMinHeight + 2 * linkedRecordRowVerticalInset);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* list = dynamic_cast<const LinkedRecordCandidateList*>(option.widget);
        const qreal hover = list ? list->hoverProgress(index) : 0;
        const auto selection = index.data(LinkedRecordCandidateListModel::selectedRole).toBool()
            ? SheetRowSelection::on
            : SheetRowSelection::off;
        const SheetRowColors rest = SheetRowStyle::colors(SheetRowKind::selectableList, selection, SheetRowHover::off);
        const SheetRowColors hovered
            = SheetRowStyle::colors(SheetRowKind::selectableList, selection, SheetRowHover::on);
        const QColor fill = mixColors(rest.fill.resolved(), hovered.fill.resolved(), hover);
        const QColor outline = mixColors(rest.outline ? rest.outline->resolved() : QColor(Qt::transparent),
            hovered.outline ? hovered.outline->resolved() : QColor(Qt::transparent), hover);
        const QRectF surface = linkedRecordRowSurface(option.rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(surface, SheetRowStyle::radius, SheetRowStyle::radius);
        painter->fillPath(shape, fill);
        if (outline.alpha() > 0) {
            painter->setPen(QPen(outline, 1));
            painter->drawPath(shape);
        }
        const QRectF text = surface.adjusted(12, 0, -20, 0);
        const QFont titleFont = DesignTokens::bodyFont.font();
        const QFont detailFont = DesignTokens::captionMediumFont.font();
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF detailMetrics(detailFont);
        const qreal height = titleMetrics.height() + 2 + detailMetrics.height();
        const qreal top = text.center().y() - height / 2;
        painter->setFont(titleFont);
        painter->setPen(DesignTokens::textPrimary.resolved());
        painter->drawText(QRectF(text.left(), top, text.width(), titleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        painter->setFont(detailFont);
        painter->setPen(DesignTokens::textTertiary.resolved());
        painter->drawText(QRectF(text.left(), top + titleMetrics.height() + 2, text.width(), detailMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            detailMetrics.elidedText(
                index.data(LinkedRecordCandidateListModel::subtitleRole).toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }
};

// A chosen record: the kit's linked-record chip with a trailing cross; a click removes it.
class LinkedRecordChipButton : public QAbstractButton {
public:
    LinkedRecordChipButton(const QString& title, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_chip(new SheetChip(title, std::nullopt, QStringLiteral("xmark"), SheetChip::Tone::linkedRecord, this))
    {
        m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(m_chip->sizeHint());
        setToolTip(QStringLiteral("Remove ") + title);
        setAccessibleName(QStringLiteral("Remove ") + title);
        setText(title);
    }

protected:
    void paintEvent(QPaintEvent*) override { }

private:
    SheetChip* m_chip;
};

} // namespace

LinkedRecordPickerView::Source LinkedRecordPickerView::cellSource(SpreadsheetStore& store, const TableCell& cell)
{
    StoreLinks& links = store.links();
    Source source;
    source.targetTableName = links.picker().linkedTableName(cell.column);
    source.selectedIDs = links.picker().linkedRecordIDs(cell);
    const Workbook& workbook = store.workbook();
    const std::optional<LinkedRecordFieldOptions> options = links.picker().isLinkedRecordCell(cell)
        ? workbook.activeSheet().fieldOptions().value(cell.column).linkedRecord
        : std::nullopt;
    const std::optional<qsizetype> target
        = options && options->targetTableID ? workbook.indexOfSheet(*options->targetTableID) : std::nullopt;
    if (target && workbook.sheets().at(*target).recordIDs().size() >= backgroundSearchThreshold) {
        // The table is copied (shared, never changed in place) for the worker.
        source.loadCandidates = [table = workbook.sheets().at(*target), options = *options,
                                    selected = QSet<QUuid>(source.selectedIDs.cbegin(), source.selectedIDs.cend())] {
            return LinkedRecordNames::linkedRecordCandidates(table, options, selected);
        };
    } else {
        source.candidates = links.picker().linkedRecordCandidates(cell);
    }
    source.allowsMultiple = links.picker().linkedFieldAllowsMultiple(cell.column);
    QPointer<SpreadsheetStore> guarded(&store);
    source.write = [guarded, cell](const QList<QUuid>& ids) {
        if (guarded)
            guarded->links().picker().setLinkedRecords(ids, cell);
    };
    return source;
}

LinkedRecordPickerView::LinkedRecordPickerView(Source source, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_filter(std::make_shared<const LinkedRecordCandidateFilter>(std::move(source.candidates)))
    , m_targetTableName(source.targetTableName)
    , m_selectedIDs(std::move(source.selectedIDs))
    , m_allowsMultiple(source.allowsMultiple)
    , m_write(std::move(source.write))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("linked-record-picker"));
    setFixedWidth(width);
    Appearance::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title = new SheetLabel(
        QStringLiteral("Link ") + m_targetTableName, DesignTokens::headlineFont, DesignTokens::textPrimary);
    m_title->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_title);

    auto* searchChrome = SheetTextFieldChrome::named(SheetFieldSize::regular, QStringLiteral("Search records"));
    searchChrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_searchField = searchChrome->lineEdit();
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 12);
    searchRow->addWidget(searchChrome);
    layout->addLayout(searchRow);
    layout->addWidget(new HairlineDivider);

    buildChipsSection();
    layout->addWidget(m_chipsSection);

    buildList();
    layout->addWidget(m_list);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (static_cast<LinkedRecordCandidateList*>(m_list)->releasedOnRowSurface())
            toggle(index.data(LinkedRecordCandidateListModel::idRole).toUuid());
    });
    connect(m_searchField, &QLineEdit::textChanged, this, &LinkedRecordPickerView::search);

    rebuildChips();
    m_model->setSelected(QSet<QUuid>(m_selectedIDs.cbegin(), m_selectedIDs.cend()));
    if (!source.loadCandidates) {
        search(QString());
        return;
    }
    startLoading(std::move(source.loadCandidates));
}

// The chosen records as a strip of chips between the search field and the list.
void LinkedRecordPickerView::buildChipsSection()
{
    m_chipsSection = new QWidget;
    auto* chipsColumn = new QVBoxLayout(m_chipsSection);
    chipsColumn->setContentsMargins(0, 0, 0, 0);
    chipsColumn->setSpacing(0);
    auto* chipsStrip = new QWidget;
    m_chipsLayout = new QHBoxLayout(chipsStrip);
    m_chipsLayout->setContentsMargins(16, 8, 16, 8);
    m_chipsLayout->setSpacing(4);
    m_chipsLayout->addStretch(1);
    auto* chipsScroll = new QScrollArea;
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setWidget(chipsStrip);
    chipsScroll->setFixedHeight(28 + 16);
    chipsScroll->viewport()->setAutoFillBackground(false);
    chipsStrip->setAutoFillBackground(false);
    chipsColumn->addWidget(chipsScroll);
    chipsColumn->addWidget(new HairlineDivider);
}

void LinkedRecordPickerView::buildList()
{
    m_model = new LinkedRecordCandidateListModel(this);
    m_list = new LinkedRecordCandidateList;
    m_list->setObjectName(QStringLiteral("linked-record-picker-list"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LinkedRecordRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setFixedHeight(listHeight);
    m_noRecords = new SheetLabel(
        QStringLiteral("No records"), DesignTokens::bodyFont, DesignTokens::textTertiary, m_list->viewport());
    m_noRecords->setAlignment(Qt::AlignCenter);
    m_noRecords->setGeometry(0, 0, width, 72);
}

// The candidates are read off the main thread; the list shows what was typed meanwhile once they come.
void LinkedRecordPickerView::startLoading(std::function<QList<LinkedRecordCandidate>()> load)
{
    m_isLoading = true;
    m_noRecords->hide();
    QPointer<LinkedRecordPickerView> view(this);
    QThreadPool::globalInstance()->start([view, load = std::move(load)] {
        auto filter = std::make_shared<const LinkedRecordCandidateFilter>(load());
        QMetaObject::invokeMethod(
            qApp,
            [view, filter] {
                if (view)
                    view->candidatesLoaded(filter);
            },
            Qt::QueuedConnection);
    });
}

void LinkedRecordPickerView::candidatesLoaded(std::shared_ptr<const LinkedRecordCandidateFilter> filter)
{
    m_filter = std::move(filter);
    m_isLoading = false;
    rebuildChips();
    // What was typed meanwhile is searched now.
    search(m_searchField->text());
}

void LinkedRecordPickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

LinkedRecordPickerView::~LinkedRecordPickerView()
{
    if (m_searchCancelled)
        m_searchCancelled->store(true);
}

QString LinkedRecordPickerView::title() const { return m_title->text(); }

QList<QUuid> LinkedRecordPickerView::shownCandidateIDs() const
{
    QList<QUuid> ids;
    for (int row = 0; row < m_model->rowCount(); ++row)
        ids.append(m_model->candidate(row).id);
    return ids;
}

QStringList LinkedRecordPickerView::chipTitles() const
{
    QStringList titles;
    for (const auto& [id, chip] : m_chips)
        titles.append(static_cast<QAbstractButton*>(chip)->text());
    return titles;
}

qreal LinkedRecordPickerView::rowHoverProgress(int row) const
{
    return static_cast<LinkedRecordCandidateList*>(m_list)->hoverProgress(m_model->index(row));
}

bool LinkedRecordPickerView::isRowHovered(int row) const
{
    return static_cast<LinkedRecordCandidateList*>(m_list)->isHovered(m_model->index(row));
}

bool LinkedRecordPickerView::showsNoRecords() const { return !m_noRecords->isHidden(); }

QWidget* LinkedRecordPickerView::chip(const QUuid& id) const
{
    for (const auto& [chipID, chip] : m_chips) {
        if (chipID == id)
            return chip;
    }
    return nullptr;
}

void LinkedRecordPickerView::search(const QString& text)
{
    if (m_isLoading)
        return;
    const quint64 generation = ++m_searchGeneration;
    if (m_searchCancelled)
        m_searchCancelled->store(true);
    m_searchCancelled.reset();
    if (m_filter->candidates().size() < backgroundSearchThreshold) {
        showMatches(generation, m_filter->matches(text).value_or(QList<qsizetype>()));
        return;
    }
    // A large table is searched on a worker so that typing never waits for it; the answer
    // comes back to the main thread and counts only while no newer search has started.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_searchCancelled = cancelled;
    QPointer<LinkedRecordPickerView> view(this);
    std::shared_ptr<const LinkedRecordCandidateFilter> filter = m_filter;
    QThreadPool::globalInstance()->start([view, filter, text, cancelled, generation] {
        std::optional<QList<qsizetype>> positions = filter->matches(text, cancelled.get());
        if (!positions)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [view, generation, positions = std::move(*positions)] {
                if (view)
                    view->showMatches(generation, positions);
            },
            Qt::QueuedConnection);
    });
}

void LinkedRecordPickerView::showMatches(quint64 generation, const QList<qsizetype>& positions)
{
    if (generation != m_searchGeneration)
        return;
    m_shownGeneration = generation;
    m_model->setRows(m_filter, positions);
    m_noRecords->setVisible(positions.isEmpty());
    emit searchFinished();
}

void LinkedRecordPickerView::toggle(const QUuid& id)
{
    if (m_selectedIDs.contains(id)) {
        remove(id);
        return;
    }
    if (m_allowsMultiple) {
        m_selectedIDs.append(id);
        writeSelection();
        return;
    }
    m_selectedIDs = { id };
    writeSelection();
    if (m_onClose)
        m_onClose();
}

void LinkedRecordPickerView::remove(const QUuid& id)
{
    m_selectedIDs.removeAll(id);
    writeSelection();
}

void LinkedRecordPickerView::writeSelection()
{
    rebuildChips();
    m_model->setSelected(QSet<QUuid>(m_selectedIDs.cbegin(), m_selectedIDs.cend()));
    if (m_write)
        m_write(m_selectedIDs);
}

void LinkedRecordPickerView::rebuildChips()
{
    for (const auto& [id, chip] : m_chips)
        chip->deleteLater();
    m_chips.clear();
    // A chosen record without a candidate (gone, or named by blanks) has no chip but stays chosen.
    for (const QUuid& id : m_selectedIDs) {
        const std::optional<qsizetype> index = m_filter->indexOf(id);
        if (!index)
            continue;
        auto* chip = new LinkedRecordChipButton(m_filter->candidates().at(*index).displayName);
        connect(chip, &QAbstractButton::clicked, this, [this, id] { remove(id); });
        m_chipsLayout->insertWidget(m_chipsLayout->count() - 1, chip);
        m_chips.append({ id, chip });
    }
    m_chipsSection->setVisible(!m_chips.isEmpty());
}

} // namespace zavovoz
