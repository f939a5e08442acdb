#include "StartScreen/EmptyStateView.h"
#include "ImportExport/SpreadsheetFileKind.h"

#include "AppServices/Updates/UpdateController.h"
#include "AppServices/Updates/UpdateTitlebarAccessory.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"
#include "StartScreen/ConnectedCloudGlyph.h"
#include "StartScreen/GoogleSheetsImportSheet.h"
#include "StartScreen/ImportOptionsSheet.h"
#include "StartScreen/ProjectBrowserSections.h"
#include "StartScreen/SettingsMenuButton.h"
#include "StartScreen/StartCloudStatusControl.h"
#include "StartScreen/StartOptionCard.h"
#include "StartScreen/StartScreenImportProgressOverlay.h"
#include "StartScreen/StartScreenSkeleton.h"
#include "StartScreen/StartScreenTheme.h"
#include "StartScreen/StartSearchField.h"
#include "StartScreen/TemplateOptionCard.h"
#include "StartScreen/TemplatesSheet.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zavovoz {

using namespace StartScreenTheme;

namespace {

constexpr int contentMaxWidth = 940;

// `inner` at most `maxWidth` wide, centred in the width it is given (the side stretches take
// space only once the inner widget is at its widest).
QWidget* centered(QWidget* inner, int maxWidth, const QMargins& padding)
{
    auto* wrapper = new QWidget;
    auto* row = new QHBoxLayout(wrapper);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    inner->setMaximumWidth(maxWidth);
    inner->setParent(wrapper);
    row->addStretch(1);
    row->addWidget(inner, 1000);
    row->addStretch(1);
    return wrapper;
}

QScrollArea* hiddenIndicatorScroll(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    return scroll;
}

// Fades `widget` from one opacity to another over the standard animation, which it owns.
QPropertyAnimation* fade(QWidget* widget, qreal from, qreal to)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(DesignTokens::panelAnimation.milliseconds);
    animation->setEasingCurve(DesignTokens::panelAnimation.easing());
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

// A new content fades in; the effect goes once it is opaque.
void fadeIn(QWidget* page)
{
    QObject::connect(
        fade(page, 0, 1), &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
}

// The content being replaced leaves as a picture of itself fading out over the new one, so
// that none of its controls stays behind to be found or pressed.
void fadeOutPicture(QWidget* page, QWidget* screen)
{
    auto* picture = new QLabel(screen);
    picture->setObjectName(QStringLiteral("start-screen-leaving-content"));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setPixmap(page->grab());
    picture->setGeometry(page->geometry());
    picture->show();
    picture->raise();
    QObject::connect(fade(picture, 1, 0), &QPropertyAnimation::finished, picture, &QObject::deleteLater);
}

// The colour a fraction t of the way from a to b, in both appearances.
ColorToken mixedToken(const ColorToken& a, const ColorToken& b, qreal t)
{
    const QColor light = mixColors(a.resolve(ColorScheme::light), b.resolve(ColorScheme::light), t);
    const QColor dark = mixColors(a.resolve(ColorScheme::dark), b.resolve(ColorScheme::dark), t);
    return { light.rgb(), dark.rgb(), light.alphaF() };
}

QIcon symbolIcon(const QString& name)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolTable::paint(painter, QRectF(0, 0, 32, 32), name, primaryText.resolved(), 22);
    return QIcon(pixmap);
}

// "See all 8" with its arrow after the text, in the link colour.
class SeeAllTemplatesButton final : public QAbstractButton {
public:
    SeeAllTemplatesButton()
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(4);
        auto* text = new SheetLabel(QStringLiteral("See all ") + QString::number(8), labelFont, linkPlum, this);
        auto* arrow = new SafeSymbol(QStringLiteral("arrow.right"), {}, this);
        arrow->setGlyphSize(11);
        arrow->setColor(linkPlum);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text);
        row->addWidget(arrow);
        setAccessibleName(QStringLiteral("See all 8"));
    }

protected:
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

// The dashed accent outline shown while a file is dragged over the screen; it never takes the pointer.
class EmptyStateView::DropOutline final : public QWidget {
public:
    explicit DropOutline(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("start-screen-drop-outline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
        m_fade.setDuration(DesignTokens::hoverAnimation.milliseconds);
        m_fade.setEasingCurve(DesignTokens::hoverAnimation.easing());
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toReal();
            update();
        });
        connect(&m_fade, &QVariantAnimation::finished, this, [this] {
            if (m_opacity <= 0)
                hide();
        });
    }

    // Fades in or out over the quick animation; hidden once fully out.
    void setShown(bool shown)
    {
        m_fade.stop();
        m_fade.setStartValue(m_opacity);
        m_fade.setEndValue(shown ? 1.0 : 0.0);
        if (shown)
            show();
        m_fade.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(accent.resolved(), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({ 4, 2.5 }); // 8 on, 5 off at a width of 2
        pen.setMiterLimit(10);
        painter.setPen(pen);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(13, 13, -13, -13), 8, 8);
        painter.drawPath(path);
    }

private:
    QVariantAnimation m_fade;
    qreal m_opacity = 0;
};

EmptyStateView::EmptyStateView(SpreadsheetStore& store, UpdateController& updateController,
    QList<StartScreenItem> cloudItems, QList<StartScreenItem> localItems, StartScreenCloudStatus cloudStatus,
    bool isLoading, std::optional<QUuid> openingProjectID, EmptyStateActions actions, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_updateController(updateController)
    , m_inputs { std::move(cloudItems), std::move(localItems), std::move(cloudStatus), isLoading,
        std::move(openingProjectID) }
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("start-screen"));
    setAcceptDrops(true);
    // The screen itself holds the focus at first, so no card or field starts focused.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_dropOutline = new DropOutline(this);
    m_hintTint = new QVariantAnimation(this);
    m_hintTint->setDuration(DesignTokens::hoverAnimation.milliseconds);
    m_hintTint->setEasingCurve(DesignTokens::hoverAnimation.easing());
    connect(m_hintTint, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { applyHintTint(value.toReal()); });
    Appearance::repaintOnChange(this);
    connect(&updateController, &UpdateController::availableVersionChanged, this, &EmptyStateView::rebuild);
    connect(&store.projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, this,
        &EmptyStateView::refreshImportProgress);
    rebuild();
    refreshImportProgress();
}

EmptyStateView::~EmptyStateView() = default;

EmptyStateInputs EmptyStateView::inputsFromStore(SpreadsheetStore& store)
{
    // While the open waits for another program's hold, another project may be chosen instead.
    return { store.entryOperations().cloudStartScreenItems(), store.entryOperations().libraryStartScreenItems(),
        store.editGate().cloudAccountStatusText(), !store.cloudIdentity().hasLoadedInitialCloudData(),
        store.opening().isWaitingForHeldFile() ? std::nullopt : store.projectLibrary().openingProjectID() };
}

void EmptyStateView::setInputs(const EmptyStateInputs& inputs)
{
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    rebuild();
}

EmptyStateView::Content EmptyStateView::content() const { return chooseContent(itemCount() > 0, m_inputs.isLoading); }

void EmptyStateView::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    if (auto* field = m_page ? m_page->findChild<StartSearchField*>() : nullptr)
        field->setText(text);
    refreshBrowser();
}

bool EmptyStateView::isSearchAvailable(qsizetype itemCount) { return itemCount >= searchThreshold; }

QList<StartScreenItem> EmptyStateView::filteredItems(
    const QList<StartScreenItem>& items, qsizetype itemCount, const QString& searchText)
{
    const QString query = searchText.trimmed().toLower();
    if (!isSearchAvailable(itemCount) || query.isEmpty())
        return items;
    QList<StartScreenItem> kept;
    for (const StartScreenItem& item : items)
        if (item.title.toLower().contains(query) || item.subtitle.toLower().contains(query))
            kept.append(item);
    return kept;
}

EmptyStateView::Content EmptyStateView::chooseContent(bool hasItems, bool isLoading)
{
    if (hasItems)
        return Content::populated;
    return isLoading ? Content::loading : Content::firstStart;
}

bool EmptyStateView::isImportableDrop(const QUrl& url) { return isImportableSpreadsheetFile(url); }

bool EmptyStateView::isConnected() const
{
    return m_inputs.cloudStatus.kind == StartScreenCloudStatus::Kind::connected;
}

// --- sheets ---

bool EmptyStateView::isShowingImportOptions() const { return m_importOptions != nullptr; }
bool EmptyStateView::isShowingGoogleSheetsImport() const { return m_googleSheetsImport != nullptr; }
bool EmptyStateView::isShowingTemplates() const { return m_templates != nullptr; }
ImportOptionsSheet* EmptyStateView::importOptionsSheet() const { return m_importOptions; }
GoogleSheetsImportSheet* EmptyStateView::googleSheetsImportSheet() const { return m_googleSheetsImport; }
TemplatesSheet* EmptyStateView::templatesSheet() const { return m_templates; }

void EmptyStateView::presentImportOptions()
{
    if (m_importOptions)
        return;
    m_importOptions = new ImportOptionsSheet(
        m_actions.openAction, [this] { presentGoogleSheetsImport(); }, this);
    connect(m_importOptions, &QDialog::finished, this, [this, sheet = m_importOptions.data()] {
        if (m_importOptions == sheet)
            m_importOptions = nullptr;
        sheet->deleteLater();
    });
    m_importOptions->present();
}

void EmptyStateView::presentGoogleSheetsImport()
{
    if (m_googleSheetsImport)
        return;
    const QSettings settings;
    m_googleSheetsImport = new GoogleSheetsImportSheet(
        [this](const QString& link, EmptyStateActions::Completion done) {
            if (m_actions.googleSheetsImportAction)
                m_actions.googleSheetsImportAction(link, std::move(done));
            else
                done(nullptr);
        },
        GoogleSheetsImportSheet::helpVideoURL(settings), {}, this);
    connect(m_googleSheetsImport, &QDialog::finished, this, [this, sheet = m_googleSheetsImport.data()] {
        if (m_googleSheetsImport == sheet)
            m_googleSheetsImport = nullptr;
        sheet->deleteLater();
    });
    m_googleSheetsImport->present();
}

void EmptyStateView::presentTemplates()
{
    if (m_templates)
        return;
    m_templates = new TemplatesSheet(
        m_actions.salesCRMAction, m_actions.projectManagementAction, m_actions.seededTemplateAction, 2, this);
    connect(m_templates, &QDialog::finished, this, [this, sheet = m_templates.data()] {
        if (m_templates == sheet)
            m_templates = nullptr;
        sheet->deleteLater();
    });
    m_templates->present();
}

// --- building the content ---

QWidget* EmptyStateView::accountMenu(QWidget* parent)
{
    return new SettingsMenuButton(
        m_store, SettingsMenuButton::ExportActions::hidden, m_actions.settingsAction, 188, parent);
}

void EmptyStateView::rebuild()
{
    const Content next = content();
    const bool contentChanges = m_page && next != m_pageContent;
    m_pageContent = next;
    m_browserHost = nullptr;
    m_dropHint = nullptr;
    if (m_page) {
        if (contentChanges && m_page->isVisible())
            fadeOutPicture(m_page, this);
        m_page->hide();
        m_page->deleteLater();
    }
    switch (next) {
    case Content::firstStart:
        m_page = buildFirstStart();
        break;
    case Content::loading:
        m_page = buildLoading();
        break;
    case Content::populated:
        m_page = buildPopulated();
        break;
    }
    layout()->addWidget(m_page);
    if (contentChanges)
        fadeIn(m_page);
    m_dropOutline->raise();
    if (m_progressOverlay)
        m_progressOverlay->raise();
}

QWidget* EmptyStateView::buildTrailingControls(QWidget* parent)
{
    auto* controls = new QWidget(parent);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (isConnected())
        row->addWidget(new ConnectedCloudGlyph(m_inputs.cloudStatus.message, m_actions.settingsAction, controls));
    auto* status = new StartCloudStatusControl(m_inputs.cloudStatus, m_actions.cloudSetupAction, controls);
    row->addWidget(status);
    if (m_updateController.availableVersion())
        row->addWidget(new UpdateTitlebarAccessory(m_updateController, {}, *controls));
    row->addWidget(accountMenu(controls));
    return controls;
}

QLayout* EmptyStateView::buildStartSection()
{
    auto* start = new QVBoxLayout;
    start->setSpacing(12);
    start->addWidget(new SheetLabel(QStringLiteral("Start"), bodyFont, primaryText));
    auto* cards = new QVBoxLayout;
    cards->setSpacing(8);
    cards->addWidget(
        new StartOptionCard({ QStringLiteral("Import a spreadsheet"), QStringLiteral("Drop a CSV or Excel file"),
                                QStringLiteral("tray.and.arrow.down"), accent, accentWash, false, std::nullopt,
                                QStringLiteral("start-screen-import-file-row") },
            [this] { presentImportOptions(); }));
    cards->addWidget(new StartOptionCard(
        { QStringLiteral("Start blank"), QStringLiteral("Build tables from scratch"), QStringLiteral("tablecells"),
            plum, mutedSurface, false, std::nullopt, QStringLiteral("start-screen-blank-project-row") },
        m_actions.newAction));
    const bool connected = isConnected();
    cards->addWidget(new StartOptionCard({ QStringLiteral("Build with Zad AI"),
                                             connected ? QStringLiteral("Describe a workflow, AI builds it")
                                                       : QStringLiteral("AI designs it \u00B7 Zavovoz Cloud"),
                                             QStringLiteral("sparkles"), accent, background, true,
                                             connected ? std::nullopt : std::optional<QString>(QStringLiteral("Try")),
                                             QStringLiteral("start-screen-zad-card") },
        m_actions.startWithZadAction));
    start->addLayout(cards);
    return start;
}

QLayout* EmptyStateView::buildTemplatesSection()
{
    auto* templates = new QVBoxLayout;
    templates->setSpacing(12);
    auto* templatesHeading = new QHBoxLayout;
    templatesHeading->setSpacing(8);
    templatesHeading->addWidget(new SheetLabel(QStringLiteral("Templates"), bodyFont, primaryText));
    templatesHeading->addStretch(1);
    auto* seeAll = new SeeAllTemplatesButton;
    seeAll->setToolTip(QStringLiteral("Browse all templates"));
    seeAll->setObjectName(QStringLiteral("start-screen-templates-see-all"));
    connect(seeAll, &QAbstractButton::clicked, this, [this] { presentTemplates(); });
    templatesHeading->addWidget(seeAll);
    templates->addLayout(templatesHeading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const auto seeded = [this](SeededProjectTemplate seededTemplate) {
        return [this, seededTemplate] {
            if (m_actions.seededTemplateAction)
                m_actions.seededTemplateAction(seededTemplate);
        };
    };
    const ColorToken orangeTile = orange.withOpacity(0.35);
    const ColorToken yellowTile = yellow.withOpacity(0.55);
    const QList<QPair<TemplateOptionCard::Content, std::function<void()>>> templateCards = {
        { { QStringLiteral("Sales CRM"), QStringLiteral("Accounts, contacts, deals"),
              QStringLiteral("person.2.crop.square.stack"), coral, orangeTile,
              QStringLiteral("start-screen-template-card-sales-crm") },
            m_actions.salesCRMAction },
        { { QStringLiteral("Project Tracker"), QStringLiteral("Tasks, owners, deadlines"), QStringLiteral("checklist"),
              plum, yellowTile, QStringLiteral("start-screen-template-card-project-tracker") },
            m_actions.projectManagementAction },
        { { QStringLiteral("Content Calendar"), QStringLiteral("Drafts, owners, dates"), QStringLiteral("calendar"),
              coral, orangeTile, QStringLiteral("start-screen-template-card-content-calendar") },
            seeded(SeededProjectTemplate::contentCalendar) },
        { { QStringLiteral("Product Roadmap"), QStringLiteral("Requests, priorities, releases"), QStringLiteral("map"),
              plum, yellowTile, QStringLiteral("start-screen-template-card-product-roadmap") },
            seeded(SeededProjectTemplate::productRoadmap) },
    };
    for (qsizetype index = 0; index < templateCards.size(); ++index) {
        auto* card = new TemplateOptionCard(templateCards.at(index).first, templateCards.at(index).second);
        card->setMinimumWidth(10);
        grid->addWidget(card, int(index / 2), int(index % 2));
    }
    templates->addLayout(grid);
    return templates;
}

QWidget* EmptyStateView::buildFirstStart()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("start-screen-first-start"));
    auto* stack = new QGridLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 56, 32, 32);
    column->setSpacing(24);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(8);
    auto* title = new SheetLabel(QStringLiteral("All your workflows in one workspace"), heroTitleFont, primaryText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    // "This computer", not "this Mac": the sentence describes the machine it runs on.
    auto* subtitle
        = new SheetLabel(isConnected() ? QStringLiteral("Start a new project to organize your work.")
                                       : QStringLiteral("No account needed - your projects stay on this computer."),
            bodyFont, secondaryText);
    subtitle->setObjectName(QStringLiteral("start-screen-first-start-subtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    heading->addWidget(title);
    heading->addWidget(centered(subtitle, 440, {}));
    column->addLayout(heading);

    auto* sections = new QWidget;
    auto* sectionsColumn = new QVBoxLayout(sections);
    sectionsColumn->setContentsMargins(0, 0, 0, 0);
    sectionsColumn->setSpacing(24);

    sectionsColumn->addLayout(buildStartSection());

    sectionsColumn->addLayout(buildTemplatesSection());

    column->addWidget(centered(sections, 560, {}));
    column->addStretch(1);

    stack->addWidget(hiddenIndicatorScroll(content), 0, 0);
    auto* trailing = buildTrailingControls(page);
    stack->addWidget(trailing, 0, 0, Qt::AlignTop | Qt::AlignRight);
    stack->setContentsMargins(0, 0, 0, 0);
    trailing->setContentsMargins(0, 16, 16, 0);
    return page;
}

QWidget* EmptyStateView::buildNewProjectMenu(QWidget* parent)
{
    auto* button = new SheetButton(SheetButtonVariant::primary, QStringLiteral("New project"), parent);
    button->setSymbol(QStringLiteral("plus"));
    button->setToolTip(QStringLiteral("Create a new project"));
    button->setObjectName(QStringLiteral("start-screen-new-project-button"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("start-screen-new-project-menu"));
    // Each entry runs on the next turn: a new project replaces the screen this menu hangs
    // from, and the menu must not be deleted while it still handles the click.
    if (isConnected())
        NextTurn::onTriggered(
            menu->addAction(symbolIcon(QStringLiteral("sparkles")), QStringLiteral("Describe with Zad AI")), this,
            [this] {
                if (m_actions.startWithZadAction)
                    m_actions.startWithZadAction();
            });
    NextTurn::onTriggered(
        menu->addAction(symbolIcon(QStringLiteral("tablecells")), QStringLiteral("Blank project")), this, [this] {
            if (m_actions.newAction)
                m_actions.newAction();
        });
    NextTurn::onTriggered(
        menu->addAction(symbolIcon(QStringLiteral("tray.and.arrow.down")), QStringLiteral("Import a file")), this,
        [this] { presentImportOptions(); });
    NextTurn::onTriggered(
        menu->addAction(symbolIcon(QStringLiteral("square.grid.2x2")), QStringLiteral("From a template")), this,
        [this] { presentTemplates(); });
    connect(button, &QAbstractButton::clicked, menu,
        [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4))); });
    return button;
}

QWidget* EmptyStateView::buildHeaderBar(HeaderSearch search)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SheetLabel(QStringLiteral("Open a project"), titleFont, primaryText, bar));
    if (isConnected())
        titleRow->addWidget(new ConnectedCloudGlyph(m_inputs.cloudStatus.message, m_actions.settingsAction, bar));
    if (m_updateController.availableVersion())
        titleRow->addWidget(new UpdateTitlebarAccessory(m_updateController, {}, *bar));
    row->addLayout(titleRow);
    row->addStretch(1);
    row->addSpacing(12);
    if (search == HeaderSearch::shown) {
        auto* search = new StartSearchField(m_searchText, bar);
        search->setFixedWidth(220);
        connect(search, &StartSearchField::textEdited, this, [this](const QString& text) {
            m_searchText = text;
            refreshBrowser();
        });
        row->addWidget(search);
    }
    row->addWidget(buildNewProjectMenu(bar));
    row->addWidget(new StartCloudStatusControl(m_inputs.cloudStatus, m_actions.cloudSetupAction, bar));
    row->addWidget(accountMenu(bar));
    return centered(bar, contentMaxWidth, QMargins(32, 28, 32, 0));
}

QWidget* EmptyStateView::buildLoading()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("start-screen-loading"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildHeaderBar(HeaderSearch::absent));
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(new StartScreenSkeleton(StartScreenSkeleton::systemReduceMotion()));
    bodyColumn->addStretch(1);
    column->addWidget(hiddenIndicatorScroll(centered(body, contentMaxWidth, QMargins(32, 4, 32, 32))), 1);
    return page;
}

QWidget* EmptyStateView::buildPopulated()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("start-screen-populated"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildHeaderBar(isSearchAvailable(itemCount()) ? HeaderSearch::shown : HeaderSearch::absent));
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_browserHost = new QWidget(body);
    auto* hostLayout = new QVBoxLayout(m_browserHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(m_browserHost);
    bodyColumn->addStretch(1);
    column->addWidget(hiddenIndicatorScroll(centered(body, contentMaxWidth, QMargins(32, 4, 32, 32))), 1);
    refreshBrowser();
    return page;
}

void EmptyStateView::refreshBrowser()
{
    if (!m_browserHost)
        return;
    QLayout* hostLayout = m_browserHost->layout();
    LayoutClearing::clear(*hostLayout);
    m_dropHint = nullptr;
    const qsizetype count = itemCount();
    const QList<StartScreenItem> cloud = filteredItems(m_inputs.cloudItems, count, m_searchText);
    const QList<StartScreenItem> local = filteredItems(m_inputs.localItems, count, m_searchText);
    const QString query = m_searchText.trimmed();
    const bool searching = isSearchAvailable(count) && !query.isEmpty();
    if (searching && cloud.isEmpty() && local.isEmpty()) {
        auto* empty = new QWidget(m_browserHost);
        empty->setObjectName(QStringLiteral("start-screen-no-matches"));
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(0, 32, 0, 0);
        emptyColumn->setSpacing(8);
        auto* symbol = new SafeSymbol(QStringLiteral("magnifyingglass"), {}, empty);
        symbol->setGlyphSize(24);
        symbol->setColor(tertiaryText);
        emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
        auto* text = new SheetLabel(QStringLiteral("No projects match \u201C") + query + QStringLiteral("\u201D"),
            bodyFont, secondaryText, empty);
        text->setTextFormat(Qt::PlainText);
        text->setObjectName(QStringLiteral("start-screen-no-matches-text"));
        emptyColumn->addWidget(text, 0, Qt::AlignHCenter);
        hostLayout->addWidget(empty);
        return;
    }
    auto* list = new QWidget(m_browserHost);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(16);
    listColumn->addWidget(new ProjectBrowserSections(cloud, local, m_inputs.openingProjectID, m_actions.openSavedAction,
        m_actions.deleteSavedAction, m_actions.retrySavedAction, list));
    if (!searching) {
        auto* hint = new QWidget(list);
        hint->setObjectName(QStringLiteral("start-screen-drop-hint-populated"));
        auto* hintRow = new QHBoxLayout(hint);
        hintRow->setContentsMargins(4, 0, 0, 0);
        hintRow->setSpacing(6);
        const ColorToken tint = m_isDropTargeted ? accent : tertiaryText;
        m_hintTint->stop();
        m_hintTintProgress = m_isDropTargeted ? 1.0 : 0.0;
        auto* symbol = new SafeSymbol(QStringLiteral("arrow.down.doc"), {}, hint);
        symbol->setGlyphSize(12);
        symbol->setColor(tint);
        auto* label
            = new SheetLabel(QStringLiteral("Drop a CSV or Excel file anywhere to import"), captionFont, tint, hint);
        hintRow->addWidget(symbol);
        hintRow->addWidget(label);
        hintRow->addStretch(1);
        listColumn->addWidget(hint);
        m_dropHint = hint;
    }
    hostLayout->addWidget(list);
}

// --- import progress and drops ---

void EmptyStateView::refreshImportProgress()
{
    const std::optional<ProjectImportProgress>& progress = m_store.projectLibrary().projectImportProgress();
    if (!progress) {
        delete m_progressOverlay;
        m_progressOverlay = nullptr;
        return;
    }
    if (!m_progressOverlay) {
        SpreadsheetStore* store = &m_store;
        m_progressOverlay = new StartScreenImportProgressOverlay(
            *progress, this, [store] { StartScreenImportProgressOverlay::cancelShownProgress(*store); });
        m_progressOverlay->setGeometry(rect());
        m_progressOverlay->show();
        m_progressOverlay->raise();
    } else {
        m_progressOverlay->setProgress(*progress);
    }
}

void EmptyStateView::setDropTargeted(bool targeted)
{
    if (targeted == m_isDropTargeted)
        return;
    m_isDropTargeted = targeted;
    m_dropOutline->setShown(targeted);
    if (targeted)
        m_dropOutline->raise();
    // The hint turns to the accent colour, and back, over the quick animation.
    m_hintTint->stop();
    m_hintTint->setStartValue(m_hintTintProgress);
    m_hintTint->setEndValue(targeted ? 1.0 : 0.0);
    m_hintTint->start();
}

void EmptyStateView::applyHintTint(qreal progress)
{
    m_hintTintProgress = progress;
    if (!m_dropHint)
        return;
    const ColorToken tint = progress >= 1 ? accent
        : progress <= 0                   ? tertiaryText
                                          : mixedToken(tertiaryText, accent, progress);
    for (SafeSymbol* symbol : m_dropHint->findChildren<SafeSymbol*>())
        symbol->setColor(tint);
    for (SheetLabel* label : m_dropHint->findChildren<SheetLabel*>())
        label->setColor(tint);
}

void EmptyStateView::dragEnterEvent(QDragEnterEvent* event)
{
    // One list: each call of urls() makes a new one.
    const QList<QUrl> urls = event->mimeData()->urls();
    const bool carriesFile = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
    if (!carriesFile) {
        event->ignore();
        return;
    }
    // Over the screen the drag is announced even during an import; the drop itself is refused then.
    setDropTargeted(true);
    event->acceptProposedAction();
}

void EmptyStateView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_store.projectLibrary().projectImportProgress())
        event->ignore();
    else
        event->acceptProposedAction();
}

void EmptyStateView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void EmptyStateView::dropEvent(QDropEvent* event)
{
    setDropTargeted(false);
    if (m_store.projectLibrary().projectImportProgress()) {
        event->ignore();
        return;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    const auto first = std::find_if(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
    if (first == urls.cend()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QUrl url = *first;
    if (!isImportableDrop(url))
        return;
    // Delivered on a later turn, as the drop's own item loading would.
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            if (m_actions.dropImportAction)
                m_actions.dropImportAction(url);
        },
        Qt::QueuedConnection);
}

void EmptyStateView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void EmptyStateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background.resolved());
}

void EmptyStateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_dropOutline->setGeometry(rect());
    if (m_progressOverlay)
        m_progressOverlay->setGeometry(rect());
}

} // namespace zavovoz
