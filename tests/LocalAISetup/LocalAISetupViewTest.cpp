// The Local AI sheet on a real installer that downloads from a fake model hub on 127.0.0.1:
// install with progress and Cancel, install to the end, a failed download and its Try Again,
// Use, Remove and Unload from the cards, the primary button, and the system model's
// unsupported state. With ZAVOVOZ_SCREENSHOT_DIR set, every state is saved there, light and
// dark, at the window's default and minimum size, to be looked at.

#include "LocalAISetup/LocalAISetupView.h"

#include "FakeModelHub.h"
#include "LocalAIClientFixture.h"

#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/LocalAIPlatform.h"
#include "AI/ModelInstaller.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SheetButton.h"
#include "LocalAISetup/LocalAIModelCard.h"
#include "LocalAISetup/LocalAIModelCardActions.h"
#include "LocalAISetup/LocalAIPill.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>

namespace zavovoz::testing {
namespace {

using Control = LocalAIModelCardControl;
// In the fixture's catalogue the system model is at index 0, E2B at 1 and E4B at 2. The tests use
// ids to find cards and indexes to reach manifests, so the two have to stay in step.
const QString e2b = QStringLiteral("gemma-4-e2b-it-litert-lm");
const QString e4b = QStringLiteral("gemma-4-e4b-it-litert-lm");
const QString systemID = QStringLiteral("apple-intelligence");

// SetUp prepares the hub, the settings and a catalogue of small files, but no sheet. A test first
// puts in place what should already be installed, then calls showSheet, and after each change
// waits for the installer or calls settle before it reads the cards again.
class LocalAISetupViewTest : public LocalAIFixture {
protected:
    void SetUp() override
    {
        LocalAIFixture::SetUp();
        // 2,097,229 bytes, which the sheet shows as 2.1 MB. The array may start uninitialized
        // because the loop below writes each byte, and the fixed seed gives the same file on each
        // run.
        QByteArray bytes(2 * 1024 * 1024 + 77, Qt::Uninitialized);
        QRandomGenerator generator(107);
        for (char& byte : bytes)
            byte = static_cast<char>(generator.bounded(256));
        // The catalogue with a small made-up file for each Gemma entry; the hub serves one of them.
        catalog = LocalModelManifest::catalog();
        // Both entries get the same size and checksum, so one hub body is a valid download for
        // either. The pointers make the loop change the catalogue's own elements and not copies.
        for (LocalModelManifest* small : { &catalog[1], &catalog[2] }) {
            small->expectedBytes = bytes.size();
            small->checksumSHA256
                = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
        hub.body = bytes;
        // Downloads go to the fake hub through this setting, which is written before showSheet
        // creates the installer.
        QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
            .setValue(QStringLiteral("Zavovoz.localAI.modelHubBaseURL"), hub.baseURL());
        serve(catalog[1]);
        // The monitor is shared by the whole process, so a state left by an earlier test would
        // show up in this sheet. TearDown resets it for the same reason.
        LocalAIModelLoadMonitor::shared().setState(LocalAIModelLoadState::unloaded());
    }
    void TearDown() override
    {
        // The sheet was built on a reference to the installer, so it goes first.
        view.reset();
        installer.reset();
        LocalAIModelLoadMonitor::shared().setState(LocalAIModelLoadState::unloaded());
        Appearance::instance().setMode(AppearanceMode::light);
        LocalAIFixture::TearDown();
    }

    // The hub answers for one path at a time, so a test that downloads another entry than E2B has
    // to call this first. The entry must have a download URL, since the result is dereferenced
    // unchecked.
    void serve(const LocalModelManifest& entry) { hub.path = entry.downloadURL()->path(); }
    // Creates the installer, then selects the entry, then builds the sheet on both, so that the
    // first layout already shows the small E2B. The sheet gets the same small catalogue, which
    // keeps its cards and the installer on the same manifests.
    void showSheet()
    {
        installer = std::make_unique<ModelInstaller>(worker);
        // The sheet works on the small entry, as it would on the catalogue's own.
        installer->setSelectedManifest(catalog[1]);
        LocalAISetupView::Actions actions;
        // The callbacks just count. Nothing is really unloaded and the sheet stays open, so a test
        // can go on after a dismissal and check the running totals.
        actions.unloadModel = [this] { ++unloads; };
        actions.dismiss = [this] { ++dismissals; };
        view = std::make_unique<LocalAISetupView>(*installer, LocalAIModelLoadMonitor::shared(), actions, catalog);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
    }
    // Takes the pending events, so that the sheet has rebuilt after the installer's news.
    static void settle()
    {
        // The second pass takes events that handlers of the first one have posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // True means that the install task is gone, not that it succeeded: a failure and a cancel end
    // it too, so callers check the installer's state next. False means that the wait ran out.
    bool waitForInstallEnd() const
    {
        const bool ended = spinUntil([this] { return !installer->hasInstallTask(); });
        settle();
        return ended;
    }
    // Null stands for a missing card as well as for a card that does not offer the control, which
    // is how the tests check that a button is absent.
    QWidget* control(const QString& id, Control kind) const
    {
        LocalAIModelCard* card = view->card(id);
        return card ? card->actions()->control(kind) : nullptr;
    }
    QString badge(const QString& id) const
    {
        return view->card(id)->findChild<LocalAIPill*>(QStringLiteral("model-card-badge"))->text();
    }
    // The detail is an elided label or a plain QLabel under the same object name, so both are
    // tried. A missing widget gives an empty string, as qobject_cast passes null through, but the
    // card itself must exist.
    QString detail(const QString& id) const
    {
        QWidget* shown = view->card(id)->findChild<QWidget*>(QStringLiteral("model-card-detail"));
        if (auto* elided = qobject_cast<SheetElidedLabel*>(shown))
            return elided->text();
        if (auto* label = qobject_cast<QLabel*>(shown))
            return label->text();
        return {};
    }
    // A missing button fails the test here instead of crashing it. The assertion leaves this
    // helper alone, so the calling test still runs its next lines.
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // A file that cannot be opened reads as empty, which never equals the hub's body, so comparing
    // the two also proves that the file exists.
    QByteArray fileAt(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The sheet centred near the top of a window-sized backdrop, as it shows over the window.
    void saveScreens(const QString& state)
    {
        // Without the variable nothing is drawn and the appearance is not touched, so the
        // expectations around a call must not depend on it.
        const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            settle();
            // Grabbed once for each appearance, after settle has let the sheet take the new
            // colours, and then drawn on both backdrops.
            const QImage sheet = view->grab().toImage();
            for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                QImage backdrop(size, QImage::Format_ARGB32);
                backdrop.fill(DesignTokens::appBackground.resolved());
                QPainter painter(&backdrop);
                // Black at alpha 60 of 255 dims the backdrop by about a quarter, before the sheet
                // is drawn over it at full strength.
                painter.fillRect(backdrop.rect(), QColor(0, 0, 0, 60));
                // A sheet 600 pixels wide, for example, starts at (1180 - 600) / 2 = 290 on the
                // wider backdrop.
                painter.drawImage((size.width() - sheet.width()) / 2, 24, sheet);
                // Ends the painting before the image is saved.
                painter.end();
                backdrop.save(QDir(shots).filePath(QStringLiteral("local-ai-%1-%2-%3x%4.png")
                                                       .arg(state, Appearance::rawValue(mode))
                                                       .arg(size.width())
                                                       .arg(size.height())));
            }
        }
        Appearance::instance().setMode(AppearanceMode::light);
        settle();
    }

    // Members are destroyed in reverse order, so the worker and the hub outlive the installer, and
    // the installer outlives the sheet, even without the resets in TearDown.
    LocalAIWorkerClient worker;
    FakeModelHub hub;
    QList<LocalModelManifest> catalog;
    std::unique_ptr<ModelInstaller> installer;
    std::unique_ptr<LocalAISetupView> view;
    int unloads = 0;
    int dismissals = 0;
};

TEST_F(LocalAISetupViewTest, InstallShowsProgressCancelStopsItAndASecondInstallEnds)
{
    showSheet();
    // Nothing installed: the default entry is the active one but cannot run, so the privacy
    // note shows, and no card says that it is active or that it runs here: each offers its install.
    EXPECT_EQ(view->panelName(), QStringLiteral("privacy"));
    EXPECT_EQ(view->statusText(), QStringLiteral("Install Local AI"));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Install Selected Model"));
    for (const QString& id : { e2b, e4b }) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(control(id, Control::activeBadge), nullptr);
        EXPECT_NE(control(id, Control::install), nullptr);
        EXPECT_EQ(detail(id), QStringLiteral("Can install on this computer"));
    }
    saveScreens(QStringLiteral("not-installed"));

    serve(catalog[2]);
    // The hub stops after 524,288 bytes, so the progress stands still while it is compared:
    // 524,288 of 2,097,229 is 24.999 percent, shown as 25%, and the byte count reads 524.3 kB in
    // decimal units.
    hub.holdAfter = 512 * 1024;
    click(control(e4b, Control::install));
    // The state turns to downloading before all the held bytes have arrived, so the wait asks for
    // the byte count too. Otherwise the texts below could be read too early.
    ASSERT_TRUE(spinUntil([&] {
        return installer->state().stateCase == ModelInstallState::Case::downloading
            && installer->state().downloadedBytes >= 512 * 1024;
    }));
    settle();
    EXPECT_EQ(installer->selectedManifest().id, e4b);
    EXPECT_EQ(badge(e4b), QStringLiteral("Downloading"));
    ASSERT_NE(view->card(e4b)->findChild<QWidget*>(QStringLiteral("model-card-progress-bar")), nullptr);
    EXPECT_EQ(view->card(e4b)->findChild<SheetElidedLabel*>(QStringLiteral("model-card-percent"))->text(),
        QStringLiteral("25%"));
    EXPECT_EQ(view->card(e4b)->findChild<SheetElidedLabel*>(QStringLiteral("model-card-bytes"))->text(),
        QStringLiteral("524.3 kB of 2.1 MB"));
    ASSERT_NE(control(e4b, Control::cancel), nullptr);
    EXPECT_EQ(badge(e2b), QStringLiteral("Fast & light")) << "another entry installs";
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Installing..."));
    EXPECT_FALSE(view->primaryButton()->isEnabled());
    ASSERT_NE(view->cancelButton(), nullptr);
    EXPECT_TRUE(view->statusText().isEmpty());
    saveScreens(QStringLiteral("downloading"));
    // An install or a Use asked for meanwhile does nothing.
    view->card(e2b)->inputs().onInstall();
    // Called through the card's inputs and not by a click, so the refusal is tested even if the
    // card shows no such button during an install.
    view->card(e2b)->inputs().onUse();
    EXPECT_EQ(installer->selectedManifest().id, e4b);
    EXPECT_EQ(dismissals, 0);

    // The download's news rebuild nothing that is pressed: the click lands.
    QPointer<QWidget> cancel = control(e4b, Control::cancel);
    ASSERT_FALSE(cancel.isNull());
    // Press and release are sent apart, with a rebuild between them, because a button clicks only
    // if the same widget gets both. The QPointer turns null if the rebuild deletes the button.
    QTest::mousePress(cancel, Qt::LeftButton, {}, cancel->rect().center());
    view->rebuild();
    ASSERT_FALSE(cancel.isNull());
    EXPECT_EQ(control(e4b, Control::cancel), cancel.data());
    QTest::mouseRelease(cancel, Qt::LeftButton, {}, cancel->rect().center());
    ASSERT_TRUE(waitForInstallEnd());
    // A cancel goes back to notInstalled and not to failed, and leaves neither a partial nor a
    // finished file behind.
    EXPECT_EQ(installer->state(), ModelInstallState::notInstalled());
    EXPECT_FALSE(QFileInfo::exists(catalog[2].partialDownloadURL()));
    EXPECT_FALSE(QFileInfo::exists(catalog[2].modelFilePath()));
    EXPECT_NE(control(e4b, Control::install), nullptr);
    EXPECT_EQ(view->cancelButton(), nullptr);

    hub.holdAfter.reset();
    click(control(e4b, Control::install));
    ASSERT_TRUE(waitForInstallEnd());
    EXPECT_EQ(installer->state(), ModelInstallState::installed()) << installer->state().message.toStdString();
    EXPECT_EQ(fileAt(catalog[2].modelFilePath()), hub.body);
    EXPECT_NE(control(e4b, Control::use), nullptr);
    EXPECT_NE(control(e4b, Control::optionsMenu), nullptr);
    EXPECT_EQ(view->statusText(), QStringLiteral("Gemma 4 E4B Local is installed. Use it to make it active."));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Use Model"));
    // The default entry is still the active one, and it cannot run.
    EXPECT_EQ(view->panelName(), QStringLiteral("privacy"));
    saveScreens(QStringLiteral("installed"));

    // E4B is selected and installed but E2B is still active, so this one click has to activate E4B
    // and then dismiss.
    click(view->primaryButton());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(ModelInstaller::activeModelID(), e4b);
    settle();
    EXPECT_NE(control(e4b, Control::activeBadge), nullptr);
    EXPECT_EQ(view->panelName(), QStringLiteral("try-it"));
    EXPECT_EQ(view->statusText(), QStringLiteral("Gemma 4 E4B Local is active. It will load when you run Local AI."));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Done"));
    saveScreens(QStringLiteral("active"));
}

TEST_F(LocalAISetupViewTest, AFailedDownloadOffersTryAgainWhichInstalls)
{
    showSheet();
    // The hub refuses the request, so the install ends as failed. The installer's message must
    // then appear unchanged on the card and in the footer.
    hub.status = 404;
    click(view->primaryButton());
    ASSERT_TRUE(waitForInstallEnd());
    ASSERT_EQ(installer->state().stateCase, ModelInstallState::Case::failed);
    EXPECT_EQ(badge(e2b), QStringLiteral("Download failed"));
    EXPECT_EQ(detail(e2b), installer->state().message);
    EXPECT_EQ(view->statusText(), installer->state().message);
    EXPECT_EQ(view->card(e2b)->findChild<QWidget*>(QStringLiteral("model-card-ratings")), nullptr);
    // The failure comes before the Active badge of the default entry.
    EXPECT_NE(control(e2b, Control::tryAgain), nullptr);
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Try Again"));
    saveScreens(QStringLiteral("failed"));

    hub.status = 200;
    // The retry starts from the card this time. E2B was the active id all along, so it gets its
    // Active badge as soon as it can run, without a Use.
    click(control(e2b, Control::tryAgain));
    ASSERT_TRUE(waitForInstallEnd());
    EXPECT_EQ(installer->state(), ModelInstallState::installed()) << installer->state().message.toStdString();
    EXPECT_EQ(fileAt(catalog[1].modelFilePath()), hub.body);
    EXPECT_NE(control(e2b, Control::activeBadge), nullptr);
    EXPECT_NE(control(e2b, Control::optionsMenu), nullptr);
}

TEST_F(LocalAISetupViewTest, TheCardThePrimaryButtonInstallsIsMarkedAsTheSelectedOne)
{
    showSheet();
    // The colour of each card's outline, halfway down its left edge.
    const auto outline = [&](const QString& id) {
        // Column 0 at half height lies on the straight part of the left edge, away from the
        // corners.
        const QImage shown = view->card(id)->grab().toImage();
        return shown.pixelColor(0, shown.height() / 2);
    };
    const auto near = [](const QColor& a, const QColor& b) {
        // Adds up the differences of the three channels, so small shifts from drawing pass: 5, 6
        // and 5 make 16, which is under 24.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        settle();
        SCOPED_TRACE(mode == AppearanceMode::dark ? "dark" : "light");
        EXPECT_TRUE(near(outline(e2b), DesignTokens::blue.resolved())) << outline(e2b).name().toStdString();
        for (const QString& other : { systemID, e4b })
            EXPECT_TRUE(near(outline(other), DesignTokens::controlBorder.resolved())) << other.toStdString();
    }
    Appearance::instance().setMode(AppearanceMode::light);
    settle();
    // The primary button installs that card's entry, whichever card is recommended.
    hub.holdAfter = 512 * 1024;
    click(view->primaryButton());
    // The hold keeps the download from finishing while the badge and the outline are checked.
    ASSERT_TRUE(spinUntil([&] { return installer->state().stateCase == ModelInstallState::Case::downloading; }));
    settle();
    EXPECT_EQ(badge(e2b), QStringLiteral("Downloading"));
    EXPECT_TRUE(near(outline(e2b), DesignTokens::blue.resolved()));
    // Cancelled so that the held download does not outlast the test.
    click(control(e2b, Control::cancel));
    ASSERT_TRUE(waitForInstallEnd());
}

TEST_F(LocalAISetupViewTest, ADownloadTheConnectionCutsShortSaysWhatToDoNext)
{
    showSheet();
    // The hub closes the connection after 65,536 of the 2,097,229 bytes, so the failure comes in
    // the middle of the file and not as a refused request.
    hub.closeAfter = 64 * 1024;
    click(view->primaryButton());
    ASSERT_TRUE(waitForInstallEnd());
    const QString message = QStringLiteral(
        "The model could not be downloaded: Connection closed. Check the internet connection and try again.");
    EXPECT_EQ(installer->state(), ModelInstallState::failed(message));
    EXPECT_EQ(view->statusText(), message);
    EXPECT_EQ(detail(e2b), message);
    // The card's two lines hold it whole.
    auto* shown = view->card(e2b)->findChild<QLabel*>(QStringLiteral("model-card-detail"));
    ASSERT_NE(shown, nullptr);
    // Compares the height that the wrapped message needs at the label's width with the most the
    // label may take, so a longer message that would be cut off fails here.
    EXPECT_LE(shown->heightForWidth(shown->width()), shown->maximumHeight());
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Try Again"));
    saveScreens(QStringLiteral("connection-failed"));
    // Tried again, the download carries on and ends.
    hub.closeAfter.reset();
    click(view->primaryButton());
    ASSERT_TRUE(waitForInstallEnd());
    EXPECT_EQ(installer->state(), ModelInstallState::installed()) << installer->state().message.toStdString();
    // The whole file is compared, so bytes lost or repeated around the break would show.
    EXPECT_EQ(fileAt(catalog[1].modelFilePath()), hub.body);
}

TEST_F(LocalAISetupViewTest, UseActivatesAndClosesRemoveDeletesAndUnloadFollowsTheSelectedEntry)
{
    // Both files are in place before showSheet creates the installer, so the sheet opens with two
    // installed models.
    installModel(e2b);
    installModel(e4b);
    showSheet();
    ASSERT_EQ(ModelInstaller::activeModelID(), e2b);
    // E4B is installed but not active: Use and the menu; the primary button reads Done for E2B.
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Done"));
    click(control(e4b, Control::use));
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(ModelInstaller::activeModelID(), e4b);
    EXPECT_EQ(installer->selectedManifest().id, e4b);
    settle();
    EXPECT_NE(control(e4b, Control::activeBadge), nullptr);
    EXPECT_NE(control(e2b, Control::use), nullptr);

    // Resident: the footer and the menu offer Unload; on another selected entry the footer does not.
    LocalAIModelLoadMonitor::shared().setState(LocalAIModelLoadState::loaded(e4b));
    settle();
    ASSERT_NE(view->unloadButton(), nullptr);
    EXPECT_EQ(view->statusText(), QStringLiteral("Gemma 4 E4B Local is loaded in memory."));
    // The callback only counts, so the monitor still says loaded and the menu below still offers
    // its own Unload. The two together make the 2 expected of unloads.
    click(view->unloadButton());
    QMenu* menu = view->card(e4b)->actions()->optionsMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Unload from Memory"));
    if (const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // popup returns at once, where exec would wait for a choice. The short wait lets the menu
        // paint before it is grabbed.
        menu->popup(view->mapToGlobal(QPoint(300, 300)));
        QTest::qWait(50);
        menu->grab().save(QDir(shots).filePath(QStringLiteral("local-ai-options-menu-light.png")));
        menu->hide();
    }
    menu->actions().at(0)->trigger();
    EXPECT_EQ(unloads, 2);
    // E4B stays active and loaded while E2B becomes the selected entry, which tells apart a footer
    // that follows the selection from one that follows the active model.
    installer->setSelectedManifest(catalog[1]);
    settle();
    EXPECT_EQ(view->unloadButton(), nullptr);
    EXPECT_EQ(view->statusText(), QStringLiteral("Gemma 4 E2B Local is installed. Use it to make it active."));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Use Model"));
    LocalAIModelLoadMonitor::shared().setState(LocalAIModelLoadState::unloaded());
    settle();

    // Removing the active E4B deletes its file and moves the active model to E2B.
    menu = view->card(e4b)->actions()->optionsMenu();
    // With nothing in memory the Unload item is gone, so the removal is now the first and only
    // action.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Remove Download (3.7 GB)"));
    menu->actions().at(0)->trigger();
    // The removal may finish after trigger returns, so the deleted file and the new active id are
    // each waited for.
    ASSERT_TRUE(spinUntil([&] { return !QFileInfo::exists(catalog[2].modelFilePath()); }));
    ASSERT_TRUE(spinUntil([&] { return ModelInstaller::activeModelID() == e2b; }));
    settle();
    EXPECT_NE(control(e4b, Control::install), nullptr);
    EXPECT_NE(control(e2b, Control::activeBadge), nullptr);

    // The primary button activates an installed selected entry and closes the sheet.
    installModel(e4b);
    // The removal left E2B active, so selecting the reinstalled E4B brings back Use Model. That
    // click makes the second dismissal after the card's Use, and the close button makes the third.
    installer->setSelectedManifest(catalog[2]);
    settle();
    ASSERT_EQ(view->primaryButton()->text(), QStringLiteral("Use Model"));
    click(view->primaryButton());
    EXPECT_EQ(ModelInstaller::activeModelID(), e4b);
    EXPECT_EQ(dismissals, 2);
    click(view->closeButton());
    EXPECT_EQ(dismissals, 3);
}

TEST_F(LocalAISetupViewTest, TheSystemModelIsListedAsUnsupported)
{
    showSheet();
    EXPECT_EQ(detail(systemID), QStringLiteral("Apple Intelligence is not available in this build."));
    EXPECT_TRUE(LocalAIModelCardRules::controls(view->card(systemID)->inputs()).isEmpty());
    EXPECT_EQ(view->card(systemID)->actions()->control(Control::use), nullptr);
    // Selecting the entry by hand moves the footer to it, since its card has no control to click.
    // The button's tooltip and the status line then give the same reason as the card.
    installer->setSelectedManifest(catalog[0]);
    settle();
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Unavailable"));
    EXPECT_FALSE(view->primaryButton()->isEnabled());
    EXPECT_EQ(view->primaryButton()->toolTip(), QStringLiteral("Apple Intelligence is not available in this build."));
    EXPECT_EQ(view->statusText(), QStringLiteral("Apple Intelligence is not available in this build."));
    saveScreens(QStringLiteral("unsupported"));
    // Use from a card that the installer refuses still selects and closes; the active id stays.
    view->card(systemID)->inputs().onUse();
    // The callback is called directly because the card offers no Use.
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(ModelInstaller::activeModelID(), e2b);
}

} // namespace
} // namespace zavovoz::testing
