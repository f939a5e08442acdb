#pragma once
// The screens' tests: a real store on a library file in a temporary folder, an identity the
// test signs in and out, a cloud bridge that records what the screens ask of the cloud and
// answers invitations when the test says, file panels that record the folders and pages
// opened, and settings and the data folder inside the test's folder.

#include "StoreFixture.h"

#include "DesignSystem/Appearance.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/CloudState.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/FilePanels.h"
#include "Support/ZavovozError.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

namespace zavovoz::testing {

struct CloudRecord {
    int accountRefreshes = 0;
    int signOuts = 0;
    QList<QUuid> retries;
    struct Invitation {
        QUuid projectID;
        QString email;
        ZavovozCloudProjectRole role;
        std::function<void(std::exception_ptr)> done;
    };
    QList<Invitation> invitations;
};

class RecordingCloudBridge final : public CloudBridge {
public:
    RecordingCloudBridge(StoreContext& cloud, CloudRecord& record)
        : m_cloud(cloud)
        , m_record(record)
    {
    }
    void refreshCloudAccount() override { ++m_record.accountRefreshes; }
    void presentCloudAuth(ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent) override
    {
        m_cloud.cloudSession().setCloudAuthPresentation(
            ZavovozCloudAuthPresentation { QUuid::createUuid(), mode, nextIntent });
        m_cloud.setStatusText(cloudAuthOpenedStatus(mode));
    }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }
    void signOutOfCloud() override { ++m_record.signOuts; }
    void retryFailedCloudSave(const QUuid& projectID) override { m_record.retries.append(projectID); }
    void sendCloudCollaboratorInvitation(const QUuid& projectID, const QString& email, ZavovozCloudProjectRole role,
        std::function<void(std::exception_ptr)> done) override
    {
        m_record.invitations.append({ projectID, email, role, std::move(done) });
    }

private:
    StoreContext& m_cloud;
    CloudRecord& m_record;
};

class RecordingPanels final : public FilePanels {
public:
    std::optional<QUrl> chooseFileToOpen(const QList<ContentType>&) override { return std::nullopt; }
    std::optional<QUrl> chooseFileToSave(const QString&, const QList<ContentType>&) override { return std::nullopt; }
    void revealFile(const QUrl&) override { }
    void openFolder(const QUrl& folder) override { folders.append(folder); }
    void openWebPage(const QUrl& url) override { pages.append(url); }

    QList<QUrl> folders;
    QList<QUrl> pages;
};

// A service refusal with a sentence for the user.
class ServiceRefusal final : public ZavovozError {
public:
    explicit ServiceRefusal(const QString& message)
        : ZavovozError(message)
    {
    }
};

class StartScreenFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
        QSettings().clear();
        AppDataDirectory::setOverridePath(folder.filePath(QStringLiteral("AppData")));
        repository = StoreBuilder::library(folder);
        store = makeScreenStore();
    }
    void TearDown() override
    {
        store.reset();
        AppDataDirectory::setOverridePath(std::nullopt);
    }

    StoreBuilder screenBuilder()
    {
        return builder()
            .cloudBridge(
                [this](StoreContext& context) { return std::make_unique<RecordingCloudBridge>(context, cloud); })
            .filePanels(panels);
    }
    std::unique_ptr<SpreadsheetStore> makeScreenStore() { return screenBuilder().build(); }

    // Signed in with an account whose setup is finished unless told otherwise.
    void signInWith(const ZavovozCloudAccount& account)
    {
        signIn->signedIn = true;
        identity.setHasLoadedInitialCloudData(true);
        identity.setCloudAccount(account);
    }
    static ZavovozCloudAccount finishedAccount()
    {
        ZavovozCloudAccount account;
        account.userEmail = QStringLiteral("mira@example.com");
        account.displayName = QStringLiteral("Mira Holt");
        account.organizationName = QStringLiteral("Northwind");
        account.onboardingComplete = true;
        return account;
    }

    // Shows `widget` as a window of `size` and waits until it is exposed.
    static void showAt(QWidget& widget, QSize size)
    {
        widget.resize(size);
        widget.show();
        ASSERT_TRUE(waitUntil([&] { return widget.isVisible(); }));
    }

    // Saves what `make` builds for a person to look at, light and dark, at each size, as
    // <folder>/<name>-<appearance>-<width>x<height>.png.
    static void grabLightAndDark(const QString& folder, const QString& name, const QList<QSize>& sizes,
        const std::function<std::unique_ptr<QWidget>()>& make)
    {
        QDir().mkpath(folder);
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (const QSize size : sizes) {
                const std::unique_ptr<QWidget> widget = make();
                showAt(*widget, size);
                QCoreApplication::processEvents();
                const QString file = QStringLiteral("%1/%2-%3-%4x%5.png")
                                         .arg(folder, name, mode == AppearanceMode::dark ? "dark" : "light")
                                         .arg(size.width())
                                         .arg(size.height());
                EXPECT_TRUE(widget->grab().save(file));
            }
        }
        Appearance::instance().setMode(AppearanceMode::light);
    }

    QTemporaryDir settingsFolder;
    CloudRecord cloud;
    std::shared_ptr<RecordingPanels> panels = std::make_shared<RecordingPanels>();
};

} // namespace zavovoz::testing
