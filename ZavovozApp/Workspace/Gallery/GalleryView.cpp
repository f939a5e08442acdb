#include "Workspace/Gallery/GalleryView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreGallery.h"
#include "Workspace/Gallery/GalleryCardGrid.h"
#include "Workspace/Gallery/GalleryToolbar.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

QWidget* galleryNoRecordsPlaceholder(QWidget* parent)
{
    auto* placeholder = new QWidget(parent);
    placeholder->setObjectName(QStringLiteral("gallery-no-records"));
    auto* column = new QVBoxLayout(placeholder);
    column->setSpacing(10);
    column->addStretch(1);
    auto* symbol = new SafeSymbol(QStringLiteral("rectangle.grid.2x2"), QString(), placeholder);
    symbol->setColor(DesignTokens::textTertiary);
    symbol->setGlyphSize(40);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(new SheetLabel(QStringLiteral("No records"), DesignTokens::headlineFont,
                          DesignTokens::textPrimary, placeholder),
        0, Qt::AlignHCenter);
    column->addStretch(1);
    return placeholder;
}

} // namespace

GalleryView::GalleryView(
    SpreadsheetStore& store, OpenRecordEditor openRecordEditor, GalleryGridColumns columns, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_openRecordEditor(std::move(openRecordEditor))
{
    setObjectName(QStringLiteral("gallery-board"));
    Appearance::repaintOnChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new GalleryToolbar(
        m_store, [this] { m_openRecordEditor(RecordEditorMode::create()); }, this);
    m_grid = new GalleryCardGrid(
        columns, [this](const QUuid& recordID) { m_openRecordEditor(RecordEditorMode::edit(recordID)); }, this);
    m_placeholder = galleryNoRecordsPlaceholder(this);
    column->addWidget(m_toolbar);
    column->addWidget(new HairlineDivider(this));
    column->addWidget(m_grid, 1);
    column->addWidget(m_placeholder, 1);
    for (auto signal : { &SpreadsheetStore::workbookChanged, &SpreadsheetStore::dataRevisionChanged,
             &SpreadsheetStore::viewConfigRevisionChanged })
        connect(&m_store, signal, this, &GalleryView::scheduleRefresh);
    connect(&m_store.gallery().builds(), &BoardStateBuilds::arrived, this, &GalleryView::scheduleRefresh);
    refresh();
}

void GalleryView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    NextTurn::run(this, [this] { refresh(); });
}

void GalleryView::refresh()
{
    m_refreshScheduled = false;
    const GalleryViewState& state = m_store.gallery().galleryViewState();
    m_toolbar->refresh();
    // A large table's first cards are still being worked out: not "No records" meanwhile.
    const bool empty = state.cards.isEmpty() && !state.isLoading;
    m_grid->setVisible(!empty);
    m_placeholder->setVisible(empty);
    m_grid->setCards(state.cards, state.showsFieldNames);
}

void GalleryView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved()); }

} // namespace zavovoz
