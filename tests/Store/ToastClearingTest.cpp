#include "EventLoopWait.h"

#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace zavovoz;
using zavovoz::testing::runEventLoop;
using zavovoz::testing::waitUntil;
using Tone = ZavovozCloudToast::Tone;
using Phase = FileExportStatus::Phase;

namespace {

// The real delays: a result toast stays 4 seconds, a finished export 8; where a test checks that
// nothing is cleared, the loop runs past the delay that would clear it.
constexpr qint64 cloudDelay = 4000;
constexpr qint64 exportDelay = 8000;
constexpr int pastTheToastsDelay = 4500;
constexpr int pastTheExportsDelay = 8500;

struct ToastClearing : ::testing::Test {
    CloudSessionModel session;
    StoreToasts toasts { session };
};

} // namespace

TEST_F(ToastClearing, ResultToastsClearThemselvesAndProgressStays)
{
    for (const Tone tone : { Tone::success, Tone::info }) {
        QElapsedTimer shown;
        shown.start();
        toasts.showCloudToast("Saved", tone);
        ASSERT_TRUE(session.cloudToast().has_value());
        EXPECT_EQ(session.cloudToast()->tone, tone);
        EXPECT_TRUE(waitUntil([&] { return !session.cloudToast().has_value(); }, 10'000));
        EXPECT_GE(shown.elapsed(), cloudDelay) << "never sooner";
    }
    toasts.showCloudToast("Uploading", Tone::progress);
    runEventLoop(pastTheToastsDelay);
    ASSERT_TRUE(session.cloudToast().has_value());
    EXPECT_EQ(session.cloudToast()->message, "Uploading");
}

TEST_F(ToastClearing, AReplacedToastsClearingDoesNotTouchItsSuccessor)
{
    toasts.showCloudToast("Copied", Tone::success);
    const auto first = session.cloudToast()->id;
    toasts.showCloudToast("Syncing", Tone::progress);
    EXPECT_NE(session.cloudToast()->id, first);
    runEventLoop(pastTheToastsDelay);
    ASSERT_TRUE(session.cloudToast().has_value());
    EXPECT_EQ(session.cloudToast()->message, "Syncing");

    // A toast set by another part of the store outlives the clearing of the one it replaced.
    toasts.showCloudToast("Done", Tone::info);
    session.setCloudToast(ZavovozCloudToast { QUuid::createUuid(), "Other", Tone::success });
    runEventLoop(pastTheToastsDelay);
    ASSERT_TRUE(session.cloudToast().has_value());
    EXPECT_EQ(session.cloudToast()->message, "Other");
}

TEST_F(ToastClearing, DismissingRemovesTheToastAndItsClearingAtOnce)
{
    toasts.showCloudToast("Moving", Tone::progress);
    toasts.dismissCloudToast();
    EXPECT_FALSE(session.cloudToast().has_value());

    // A dismissed result toast's clearing does not take the toast shown after it.
    toasts.showCloudToast("Saved", Tone::success);
    toasts.dismissCloudToast();
    session.setCloudToast(ZavovozCloudToast { QUuid::createUuid(), "Set by hand", Tone::info });
    runEventLoop(pastTheToastsDelay);
    ASSERT_TRUE(session.cloudToast().has_value());
    EXPECT_EQ(session.cloudToast()->message, "Set by hand");
}

TEST_F(ToastClearing, AnExportShowsItsFileAndClearsAfterItEnds)
{
    const auto id = toasts.beginFileExport(FileExportStatus::Kind::xlsx, "Accounts.xlsx");
    ASSERT_TRUE(toasts.fileExportStatus().has_value());
    EXPECT_EQ(toasts.fileExportStatus()->phase, Phase::exporting);
    EXPECT_FALSE(toasts.fileExportStatus()->canReveal());
    EXPECT_FALSE(toasts.exportedFileToReveal(id).has_value());
    runEventLoop(pastTheExportsDelay);
    ASSERT_TRUE(toasts.fileExportStatus().has_value()) << "a running export is never cleared by time";

    const auto file = QUrl::fromLocalFile("/tmp/out/Accounts 2.xlsx");
    QElapsedTimer finished;
    finished.start();
    toasts.finishFileExport(id, file);
    ASSERT_TRUE(toasts.fileExportStatus().has_value());
    EXPECT_EQ(toasts.fileExportStatus()->id, id);
    EXPECT_EQ(toasts.fileExportStatus()->phase, Phase::exported);
    EXPECT_EQ(toasts.fileExportStatus()->fileName, "Accounts 2.xlsx");
    EXPECT_TRUE(toasts.fileExportStatus()->canReveal());
    EXPECT_EQ(toasts.exportedFileToReveal(id), file);
    EXPECT_FALSE(toasts.exportedFileToReveal(QUuid::createUuid()).has_value());
    EXPECT_TRUE(waitUntil([&] { return !toasts.fileExportStatus().has_value(); }, 15'000));
    EXPECT_GE(finished.elapsed(), exportDelay) << "never sooner";
}

TEST_F(ToastClearing, ANewerExportOutlivesTheOlderOnesClearingAndFailure)
{
    const auto older = toasts.beginFileExport(FileExportStatus::Kind::csv, "a.csv");
    toasts.finishFileExport(older, QUrl::fromLocalFile("/tmp/a.csv"));
    const auto newer = toasts.beginFileExport(FileExportStatus::Kind::csv, "b.csv");
    toasts.failFileExport(older);
    toasts.finishFileExport(older, QUrl::fromLocalFile("/tmp/a.csv"));
    runEventLoop(pastTheExportsDelay);
    ASSERT_TRUE(toasts.fileExportStatus().has_value());
    EXPECT_EQ(toasts.fileExportStatus()->id, newer);
    EXPECT_EQ(toasts.fileExportStatus()->phase, Phase::exporting);

    toasts.failFileExport(newer);
    EXPECT_FALSE(toasts.fileExportStatus().has_value());
}
