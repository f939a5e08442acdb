#include "EventLoopWait.h"

#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace std::chrono_literals;
using zavovoz::testing::runEventLoop;
using zavovoz::testing::waitUntil;
using Tone = ZavovozCloudToast::Tone;
using Phase = FileExportStatus::Phase;

namespace {

// Short real delays; the loop runs well past them where a test checks that nothing is cleared.
constexpr auto cloudDelay = 30ms;
constexpr auto exportDelay = 40ms;
constexpr int wellPastBoth = 200;

struct ToastClearing : ::testing::Test {
    CloudSessionModel session;
    StoreToasts toasts { session, { cloudDelay, exportDelay } };
};

} // namespace

TEST_F(ToastClearing, ResultToastsClearThemselvesAndProgressStays)
{
    for (const Tone tone : { Tone::success, Tone::info }) {
        toasts.showCloudToast("Saved", tone);
        ASSERT_TRUE(session.cloudToast().has_value());
        EXPECT_EQ(session.cloudToast()->tone, tone);
        EXPECT_TRUE(waitUntil([&] { return !session.cloudToast().has_value(); }));
    }
    toasts.showCloudToast("Uploading", Tone::progress);
    runEventLoop(wellPastBoth);
    ASSERT_TRUE(session.cloudToast().has_value());
    EXPECT_EQ(session.cloudToast()->message, "Uploading");
}

TEST_F(ToastClearing, AReplacedToastsClearingDoesNotTouchItsSuccessor)
{
    toasts.showCloudToast("Copied", Tone::success);
    const auto first = session.cloudToast()->id;
    toasts.showCloudToast("Syncing", Tone::progress);
    EXPECT_NE(session.cloudToast()->id, first);
    runEventLoop(wellPastBoth);
    ASSERT_TRUE(session.cloudToast().has_value());
    EXPECT_EQ(session.cloudToast()->message, "Syncing");

    // A toast set by another part of the store outlives the clearing of the one it replaced.
    toasts.showCloudToast("Done", Tone::info);
    session.setCloudToast(ZavovozCloudToast { QUuid::createUuid(), "Other", Tone::success });
    runEventLoop(wellPastBoth);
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
    runEventLoop(wellPastBoth);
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
    runEventLoop(wellPastBoth);
    ASSERT_TRUE(toasts.fileExportStatus().has_value()) << "a running export is never cleared by time";

    const auto file = QUrl::fromLocalFile("/tmp/out/Accounts 2.xlsx");
    toasts.finishFileExport(id, file);
    ASSERT_TRUE(toasts.fileExportStatus().has_value());
    EXPECT_EQ(toasts.fileExportStatus()->id, id);
    EXPECT_EQ(toasts.fileExportStatus()->phase, Phase::exported);
    EXPECT_EQ(toasts.fileExportStatus()->fileName, "Accounts 2.xlsx");
    EXPECT_TRUE(toasts.fileExportStatus()->canReveal());
    EXPECT_EQ(toasts.exportedFileToReveal(id), file);
    EXPECT_FALSE(toasts.exportedFileToReveal(QUuid::createUuid()).has_value());
    EXPECT_TRUE(waitUntil([&] { return !toasts.fileExportStatus().has_value(); }));
}

TEST_F(ToastClearing, ANewerExportOutlivesTheOlderOnesClearingAndFailure)
{
    const auto older = toasts.beginFileExport(FileExportStatus::Kind::csv, "a.csv");
    toasts.finishFileExport(older, QUrl::fromLocalFile("/tmp/a.csv"));
    const auto newer = toasts.beginFileExport(FileExportStatus::Kind::csv, "b.csv");
    toasts.failFileExport(older);
    toasts.finishFileExport(older, QUrl::fromLocalFile("/tmp/a.csv"));
    runEventLoop(wellPastBoth);
    ASSERT_TRUE(toasts.fileExportStatus().has_value());
    EXPECT_EQ(toasts.fileExportStatus()->id, newer);
    EXPECT_EQ(toasts.fileExportStatus()->phase, Phase::exporting);

    toasts.failFileExport(newer);
    EXPECT_FALSE(toasts.fileExportStatus().has_value());
}
