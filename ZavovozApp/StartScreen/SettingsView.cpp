#include "StartScreen/SettingsView.h"

#include "AppServices/Analytics/AnalyticsConfiguration.h"
#include "AppServices/Analytics/AnalyticsService.h"
#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "StartScreen/CloudAuthPanelPresenter.h"
#include "StartScreen/SettingsAccountSection.h"
#include "StartScreen/SettingsBlocks.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/FilePanels.h"
#include "Toasts/SheetToastStack.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

// The padded column's widest, its side padding included.
constexpr int settingsColumnMaximumWidth = 680;
constexpr int settingsColumnPadding = 48;

std::optional<QString> present(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

SheetButton* cardButton(const QString& objectName, const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new SheetButton(SheetButtonVariant::outline, title, parent);
    button->setObjectName(objectName);
    button->setSymbol(symbol);
    return button;
}

QWidget* buttonRow(const QList<QWidget*>& buttons, int spacing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* button : buttons) {
        button->setParent(row);
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return row;
}

QWidget* cardContent(const QList<QWidget*>& items, QWidget* parent)
{
    auto* content = new QWidget(parent);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* item : items) {
        item->setParent(content);
        layout->addWidget(item);
    }
    return content;
}

} // namespace

SettingsView::SettingsView(SettingsPageInputs inputs, QWidget* parent)
    : QScrollArea(parent)
    , m_inputs(std::move(inputs))
{
    Q_ASSERT(m_inputs.store);
    setObjectName(QLatin1String(accessibilityIdentifier));
    setAccessibleName(QStringLiteral("Settings"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(makeContent());
    viewport()->setAutoFillBackground(false);

    SpreadsheetStore& store = *m_inputs.store;
    connect(
        &store.projectLibrary(), &ProjectLibraryModel::libraryProjectsChanged, this, &SettingsView::updateLocalBackups);
    // The page follows the update control, though it shows none of its values.
    if (m_inputs.updateController)
        connect(m_inputs.updateController, &UpdateController::availableVersionChanged, this, [this] { update(); });
    SheetToastStack::stack(store, this);
    if (m_inputs.presentsCloudAuthSheet)
        m_authPresenter = new CloudAuthPanelPresenter(store, this);
    Appearance::repaintOnChange(this);
    Appearance::repaintOnChange(viewport());
}

SettingsView::~SettingsView()
{
    if (QMessageBox* box = m_confirmation) {
        box->disconnect(this);
        box->close();
    }
}

QWidget* SettingsView::makeContent()
{
    auto* page = SettingsBlocks::pageBackground();
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    auto* frame = new QWidget(page);
    auto* column = new QVBoxLayout(frame);
    frame->setObjectName(QStringLiteral("settings-column"));
    column->setContentsMargins(settingsColumnPadding, 48, settingsColumnPadding, 32);
    column->setSpacing(24);
    column->addWidget(SettingsBlocks::header(
        QStringLiteral("Manage your account and the Zavovoz app."),
        [this] {
            if (m_inputs.closeAction)
                m_inputs.closeAction();
        },
        frame));
    m_account = new SettingsAccountSection(*m_inputs.store, frame);
    column->addWidget(SettingsBlocks::section(QStringLiteral("Account"), m_account, frame));
    column->addWidget(makePublicAPISection());
    column->addWidget(makeGeneralSection());
    column->addWidget(makeAdvancedSection());
    column->addStretch(1);

    pageLayout->addWidget(frame);
    return page;
}

QWidget* SettingsView::makePublicAPISection()
{
    auto* manage = cardButton(QStringLiteral("settings-manage-api-keys-button"), QStringLiteral("Manage API Keys"),
        QStringLiteral("key"), this);
    connect(manage, &SheetButton::clicked, this, [this] {
        m_inputs.store->cloudAccount().openCloudWebPage(
            QStringLiteral("/dashboard/api-keys"), {}, QStringLiteral("Opened Zavovoz Cloud API keys"));
    });
    QWidget* content = cardContent({ SettingsBlocks::inlineMessage(QStringLiteral("API keys"),
                                         QStringLiteral("Create API keys for the public API and MCP in the Zavovoz "
                                                        "dashboard."),
                                         this),
                                       buttonRow({ manage }, 6, this) },
        this);
    return SettingsBlocks::section(QStringLiteral("Public API"), content, this);
}

QWidget* SettingsView::makeGeneralSection()
{
    auto* details = new QWidget(this);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(4);
    QWidget* backups = SettingsBlocks::detailRow(QStringLiteral("Local backups"),
        localBackupsText(m_inputs.store->projectLibrary().libraryProjects().size()), details);
    m_localBackupsValue = backups->findChild<SheetLabel*>(QStringLiteral("settings-detail-value"));
    m_localBackupsValue->setObjectName(QStringLiteral("settings-local-backups-value"));
    QWidget* version = SettingsBlocks::detailRow(QStringLiteral("Version"), versionText(), details);
    m_versionValue = version->findChild<SheetLabel*>(QStringLiteral("settings-detail-value"));
    m_versionValue->setObjectName(QStringLiteral("settings-version-value"));
    detailsLayout->addWidget(backups);
    detailsLayout->addWidget(version);
    detailsLayout->addWidget(makeAppearanceRow(details));

    auto* check = cardButton(QStringLiteral("settings-check-for-updates-button"), QStringLiteral("Check for Updates"),
        QStringLiteral("arrow.down.circle"), this);
    connect(check, &SheetButton::clicked, this, [this] {
        if (m_inputs.updateController)
            m_inputs.updateController->checkForUpdates();
    });
    QWidget* content = cardContent({ details, SettingsBlocks::cardDivider(this), buttonRow({ check }, 6, this) }, this);
    return SettingsBlocks::section(QStringLiteral("General"), content, this);
}

QWidget* SettingsView::makeAppearanceRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new SheetLabel(QStringLiteral("Appearance"), DesignTokens::captionFont, DesignTokens::textTertiary, row), 0,
        Qt::AlignVCenter);
    layout->addSpacing(16);
    layout->addStretch(1);
    Appearance& appearance = Appearance::instance();
    m_appearanceControl
        = new SheetSegmentedControl({ { Appearance::rawValue(AppearanceMode::system), QStringLiteral("System") },
                                        { Appearance::rawValue(AppearanceMode::light), QStringLiteral("Light") },
                                        { Appearance::rawValue(AppearanceMode::dark), QStringLiteral("Dark") } },
            Appearance::rawValue(appearance.mode()), 28, row);
    m_appearanceControl->setObjectName(QStringLiteral("settings-appearance-control"));
    m_appearanceControl->setAccessibleName(QStringLiteral("Appearance"));
    m_appearanceControl->setFixedWidth(240);
    layout->addWidget(m_appearanceControl, 0, Qt::AlignVCenter);
    connect(m_appearanceControl, &SheetSegmentedControl::selectionWritten, this, [](const QVariant& option) {
        const std::optional<AppearanceMode> mode = Appearance::modeFromRawValue(option.toString());
        if (!mode)
            return;
        // Kept for the next start, which restores it before any window shows.
        Appearance::instance().setMode(*mode);
        QSettings settings;
        Appearance::instance().saveToSettings(settings);
    });
    // Another window's settings page may change it too.
    connect(&appearance, &Appearance::changed, m_appearanceControl,
        [this] { m_appearanceControl->setSelection(Appearance::rawValue(Appearance::instance().mode())); });
    return row;
}

QWidget* SettingsView::makeAdvancedSection()
{
    auto* open = cardButton(QStringLiteral("settings-open-backups-folder-button"),
        QStringLiteral("Open Local Backups Folder"), QStringLiteral("folder"), this);
    connect(open, &SheetButton::clicked, this, &SettingsView::openLocalBackupsFolder);
    m_deleteAllButton = cardButton(QStringLiteral("settings-delete-all-data-button"),
        QStringLiteral("Delete All App Data"), QStringLiteral("trash"), this);
    m_deleteAllButton->setRole(SheetButtonRole::destructive);
    connect(m_deleteAllButton, &SheetButton::clicked, this, &SettingsView::showDataResetConfirmation);
    QWidget* content
        = cardContent({ SettingsBlocks::hint(
                            QStringLiteral("These actions only affect this computer. Cloud projects are kept."), this),
                          buttonRow({ open, m_deleteAllButton }, 8, this) },
            this);
    return SettingsBlocks::section(QStringLiteral("Advanced"), content, this);
}

QString SettingsView::localBackupsText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" local backup") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString SettingsView::versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build)
{
    const auto version = present(shortVersion);
    const auto number = present(build);
    if (version && number)
        return *version + QStringLiteral(" (") + *number + u')';
    if (version)
        return *version;
    if (number)
        return *number;
    return QStringLiteral("Unknown");
}

QString SettingsView::versionText()
{
    const AnalyticsBundle bundle = AnalyticsBundle::main();
    return versionText(bundle.shortVersion, bundle.buildVersion);
}

void SettingsView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // A page shown again after its window was minimised or covered counts as shown again.
    if (!event->spontaneous())
        handleAppear();
}

void SettingsView::handleAppear()
{
    SpreadsheetStore& store = *m_inputs.store;
    store.loadLibraryList();
    updateLocalBackups();
    store.cloudAccount().refreshCloudAccount();
    AnalyticsService::shared().trackScreen(AnalyticsScreen::settings);
}

void SettingsView::updateLocalBackups()
{
    m_localBackupsValue->setText(localBackupsText(m_inputs.store->projectLibrary().libraryProjects().size()));
}

void SettingsView::openLocalBackupsFolder()
{
    SpreadsheetStore& store = *m_inputs.store;
    QString folder;
    try {
        folder = AppDataDirectory::url();
    } catch (const std::exception& error) {
        store.setAlertMessage(QString::fromUtf8(error.what()));
        return;
    }
    store.filePanels().openFolder(QUrl::fromLocalFile(folder));
    store.setStatusText(QStringLiteral("Opened project library folder"));
}

void SettingsView::showDataResetConfirmation()
{
    if (m_isResettingAllData || m_confirmation)
        return;
    m_confirmingDataReset = true;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete all Zavovoz data on this computer?"),
        QStringLiteral("Delete all Zavovoz data on this computer?"), QMessageBox::NoButton, this);
    box->setInformativeText(QStringLiteral("This deletes everything stored on this computer: your projects, "
                                           "downloaded AI models, and app preferences. Cloud projects are kept. "
                                           "This cannot be undone."));
    box->setObjectName(QLatin1String(dataResetConfirmationIdentifier));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* destroy = box->addButton(QStringLiteral("Delete All Data"), QMessageBox::DestructiveRole);
    destroy->setObjectName(QStringLiteral("settings-delete-all-confirm"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("settings-delete-all-cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, destroy] {
        if (m_confirmation != box)
            return;
        m_confirmation = nullptr;
        m_confirmingDataReset = false;
        if (box->clickedButton() == destroy)
            startDataReset();
    });
    m_confirmation = box;
    box->open();
}

void SettingsView::setResettingAllData(bool resetting)
{
    m_isResettingAllData = resetting;
    m_deleteAllButton->setText(resetting ? QStringLiteral("Deleting...") : QStringLiteral("Delete All App Data"));
    m_deleteAllButton->setEnabled(!resetting);
}

void SettingsView::startDataReset()
{
    if (m_isResettingAllData)
        return;
    setResettingAllData(true);
    // The host's actions are copied: a fresh start may discard this page before the store
    // answers, and the answer must still reach the host.
    QPointer<SettingsView> page(this);
    QPointer<SpreadsheetStore> store(m_inputs.store);
    auto reset = m_inputs.resetForFreshStartAction;
    m_inputs.store->deleteAllData([page, store, reset](std::exception_ptr failure) {
        if (failure) {
            if (store)
                store->setAlertMessage(QStringLiteral("Zavovoz data could not be deleted."));
        } else if (reset) {
            reset();
        }
        if (page)
            page->setResettingAllData(false);
    });
}

void SettingsView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The padded column is centred: the page's sides take what it cannot.
    if (QLayout* page = widget() ? widget()->layout() : nullptr) {
        const int extra = qMax(0, viewport()->width() - settingsColumnMaximumWidth);
        page->setContentsMargins(extra / 2, 0, extra - extra / 2, 0);
    }
}

} // namespace zavovoz
