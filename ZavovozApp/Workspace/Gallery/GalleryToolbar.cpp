#include "Workspace/Gallery/GalleryToolbar.h"

#include "DesignSystem/AnchoredMenu.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"
#include "Model/SheetView.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreGallery.h"
#include "Store/Views/StoreViews.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace zavovoz {

namespace {

SheetButton* galleryToolbarButton(const QString& text, const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new SheetButton(SheetButtonVariant::toolbar, text, parent);
    button->setSymbol(symbol);
    button->setObjectName(name);
    return button;
}

} // namespace

GalleryToolbar::GalleryToolbar(SpreadsheetStore& store, std::function<void()> addRecord, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_menus(new AnchoredMenu(this))
{
    setObjectName(QStringLiteral("gallery-toolbar"));
    setFixedHeight(barHeight);
    Appearance::repaintOnChange(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    auto* symbol = new SafeSymbol(QStringLiteral("rectangle.grid.2x2"), QString(), this);
    symbol->setColor(DesignTokens::textPrimary);
    symbol->setGlyphSize(14);
    m_title = new SheetLabel(QString(), DesignTokens::bodyMediumFont, DesignTokens::textPrimary, this);
    m_title->setObjectName(QStringLiteral("gallery-title"));
    m_cover
        = galleryToolbarButton(QStringLiteral("Cover"), QStringLiteral("photo"), QStringLiteral("gallery-cover"), this);
    m_fields = galleryToolbarButton(
        QStringLiteral("Fields"), QStringLiteral("sidebar.leading"), QStringLiteral("gallery-fields"), this);
    m_addRecord = galleryToolbarButton(
        QStringLiteral("Add record"), QStringLiteral("plus"), QStringLiteral("gallery-add-record"), this);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(symbol);
    title->addWidget(m_title);
    row->addLayout(title);
    row->addWidget(m_cover);
    row->addWidget(m_fields);
    row->addStretch(1);
    row->addSpacing(12);
    row->addWidget(m_addRecord);
    connect(m_cover, &QAbstractButton::clicked, this, [this] { m_menus->popUp(makeCoverMenu(), m_cover); });
    connect(m_fields, &QAbstractButton::clicked, this, [this] { m_menus->popUp(makeFieldsMenu(), m_fields); });
    connect(m_addRecord, &QAbstractButton::clicked, this, std::move(addRecord));
    refresh();
}

void GalleryToolbar::refresh() { m_title->setText(m_store.workbook().activeSheet().activeView().name); }

QMenu* GalleryToolbar::makeCoverMenu()
{
    const std::optional<QUuid> cover = m_store.workbook().activeSheet().activeView().gallery.coverFieldID;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("gallery-cover-menu"));
    QAction* none = menu->addAction(menuSymbolIcon(cover ? QStringLiteral("rectangle") : QStringLiteral("checkmark")),
        QStringLiteral("No cover field"));
    NextTurn::onTriggered(none, this, [this] { setCover(std::nullopt); });
    menu->addSeparator();
    for (const ViewFieldChoice& choice : m_store.gallery().galleryFieldChoices()) {
        QAction* item = menu->addAction(
            cover == choice.id ? menuSymbolIcon(QStringLiteral("checkmark")) : columnTypeIcon(choice.type),
            menuTitleAsWritten(choice.name));
        const QUuid id = choice.id;
        NextTurn::onTriggered(item, this, [this, id] { setCover(id); });
    }
    return menu;
}

QMenu* GalleryToolbar::makeFieldsMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("gallery-fields-menu"));
    for (const ViewFieldChoice& choice : m_store.gallery().galleryFieldChoices()) {
        QAction* item = menu->addAction(
            choice.isSelected ? menuSymbolIcon(QStringLiteral("checkmark")) : columnTypeIcon(choice.type),
            menuTitleAsWritten(choice.name));
        const QUuid id = choice.id;
        NextTurn::onTriggered(item, this, [this, id] { toggleField(id); });
    }
    return menu;
}

void GalleryToolbar::setCover(const std::optional<QUuid>& fieldID)
{
    StoreViews& views = m_store.views();
    views.editActiveView(
        [&](SheetView& view) { view.setGalleryCoverField(fieldID); }, QStringLiteral("Updated Gallery cover field"));
}

void GalleryToolbar::toggleField(const QUuid& fieldID)
{
    StoreViews& views = m_store.views();
    views.editActiveView(
        [&](SheetView& view) { view.toggleGalleryField(fieldID); }, QStringLiteral("Updated Gallery fields"));
}

QMenu* GalleryToolbar::openMenu() const { return m_menus->open(); }

void GalleryToolbar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
