#include "Workspace/ViewBar/FieldVisibilityPopover.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ColumnTypeLabel.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/ScrollingColumn.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreViews.h"
#include "Workspace/ViewBar/ViewBarRules.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zavovoz {

// --- FieldVisibilityRow ---

FieldVisibilityRow::FieldVisibilityRow(SpreadsheetStore& store, qint64 column, QWidget* parent)
    : HoverButton(parent)
    , m_store(store)
    , m_column(column)
    , m_eye(new SafeSymbol(QStringLiteral("eye"), QStringLiteral("eye"), this))
    , m_label(new ColumnTypeLabel(SheetColumnType::text, QString(), this))
    , m_state(new SheetLabel(QString(), FontToken { 12, QFont::Normal }, DesignTokens::textSecondary, this))
{
    setObjectName(QStringLiteral("field-visibility-row-%1").arg(column));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_eye->setGlyphSize(12);
    m_eye->setFixedWidth(18);
    m_label->setFont(DesignTokens::bodyFont.font());
    for (QWidget* part :
        { static_cast<QWidget*>(m_eye), static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_state) })
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_eye);
    row->addWidget(m_label);
    row->addStretch(1);
    row->addSpacing(8);
    row->addWidget(m_state);
    connect(this, &QAbstractButton::clicked, this, [this] { m_store.views().toggleColumnVisibility(m_column); });
    Appearance::repaintOnChange(this);
    refresh();
}

QString FieldVisibilityRow::stateWord() const
{
    return m_hidden ? QStringLiteral("Hidden") : QStringLiteral("Visible");
}

void FieldVisibilityRow::refresh()
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    m_hidden = table.activeView().hiddenColumns.contains(m_column);
    const QString title = StoreViews::columnTitle(m_column, table);
    const ColorToken ink = m_hidden ? DesignTokens::textTertiary : DesignTokens::textPrimary;
    const ColorToken quiet = m_hidden ? DesignTokens::textTertiary : DesignTokens::textSecondary;
    m_eye->setSymbols(m_hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"),
        m_hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    m_eye->setColor(quiet);
    m_label->setType(table.columnType(m_column));
    m_label->setTitle(title);
    // The label's parts take the row's colour and font.
    for (SheetLabel* text : m_label->findChildren<SheetLabel*>()) {
        text->setColor(ink);
        text->setFont(DesignTokens::bodyFont.font());
    }
    m_label->symbol()->setColor(ink);
    m_state->setText(stateWord());
    m_state->setColor(quiet);
    setToolTip((m_hidden ? QStringLiteral("Show ") : QStringLiteral("Hide ")) + title);
    setAccessibleName(title + QStringLiteral(", ") + (m_hidden ? QStringLiteral("hidden") : QStringLiteral("visible")));
    setAccessibleDescription(m_hidden ? QStringLiteral("Shows this field in the current view")
                                      : QStringLiteral("Hides this field in the current view"));
    update();
}

void FieldVisibilityRow::paintEvent(QPaintEvent*) { paintRoundedHoverFill(DesignTokens::cornerRadius); }

// The hover fill's rounded rectangle is the row's click shape: its cut corners take no click.
bool FieldVisibilityRow::hitButton(const QPoint& pos) const
{
    return KitShapes::roundedRectHolds(rect(), DesignTokens::cornerRadius, pos);
}

// --- FieldVisibilityPopover ---

FieldVisibilityPopover::FieldVisibilityPopover(SpreadsheetStore& store, QWidget* parent)
    : ViewBarPopover(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("field-visibility-popover"));
    setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 12);
    headerRow->addWidget(
        new SheetLabel(QStringLiteral("Hide fields"), DesignTokens::headlineFont, DesignTokens::textPrimary, header));
    headerRow->addStretch(1);
    m_showAll = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Show all"), header);
    m_showAll->setObjectName(QStringLiteral("field-visibility-show-all"));
    m_showAll->setToolTip(QStringLiteral("Show all fields in this view"));
    headerRow->addWidget(m_showAll);
    connect(m_showAll, &QAbstractButton::clicked, this, &FieldVisibilityPopover::showAll);
    column->addWidget(header);
    column->addWidget(new HairlineDivider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setMaximumHeight(360);
    m_list = ScrollingColumn::install(*scroll, QMargins(4, 4, 4, 4), 2);
    m_list->addStretch(1);
    column->addWidget(scroll);

    connect(&store, &SpreadsheetStore::workbookChanged, this, &FieldVisibilityPopover::refresh);
    refresh();
}

void FieldVisibilityPopover::refresh()
{
    if (m_store.workbook().sheets().isEmpty())
        return;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const QList<qint64> columns = ViewBarRules::orderedColumns(table, table.activeView());
    const bool resized
        = columns.size() != m_columns.size() || m_showAll->isHidden() != table.activeView().hiddenColumns.isEmpty();
    if (columns != m_columns) {
        qDeleteAll(m_rows);
        m_rows.clear();
        for (const qint64 each : columns) {
            auto* row = new FieldVisibilityRow(m_store, each);
            m_list->insertWidget(m_list->count() - 1, row);
            m_rows.append(row);
        }
        m_columns = columns;
    } else {
        for (FieldVisibilityRow* row : m_rows)
            row->refresh();
    }
    m_showAll->setVisible(!table.activeView().hiddenColumns.isEmpty());
    // The list grows with its rows up to the scroll area's limit.
    if (auto* scroll = findChild<QScrollArea*>()) {
        const int count = int(m_rows.size());
        const int rowsHeight = count * 34 + std::max(count - 1, 0) * 2 + 8;
        scroll->setFixedHeight(std::min(rowsHeight, 360));
    }
    adjustSize();
    if (resized)
        emit sizeChanged();
}

void FieldVisibilityPopover::showAll()
{
    // The store's change publishes the table; the follow-up names the outcome.
    m_store.views().showAllFields();
}

} // namespace zavovoz
