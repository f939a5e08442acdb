#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"
#include "Toasts/SheetToastStack.h"

#include "KitFixture.h"

using namespace zavovoz;
using namespace std::chrono_literals;

namespace {

struct KitToasts : KitFixture {
    CloudSessionModel session;
    // Short real delays: the test waits for each clearing, never for a guessed time.
    StoreToasts toasts { session, { 40ms, 60ms } };
    QWidget* host = nullptr;
    SheetToastStack* stack = nullptr;
    QList<QUrl> revealed;

    void SetUp() override
    {
        KitFixture::SetUp();
        window->resize(800, 500);
        host = new QWidget;
        layout->addWidget(host);
        stack = new SheetToastStack(session, toasts, host);
        stack->setFileRevealer([this](const QUrl& file) { revealed.append(file); });
        show();
    }
};

} // namespace

TEST_F(KitToasts, ToastsStackAndClearAfterTheirTimes)
{
    EXPECT_FALSE(stack->isVisible()) << "no toast area at all while nothing is shown";

    toasts.showCloudToast("Saved to Cloud", ZavovozCloudToast::Tone::success);
    const auto exportID = toasts.beginFileExport(FileExportStatus::Kind::csv, "Accounts.csv");
    ASSERT_TRUE(stack->isVisible());
    ASSERT_TRUE(stack->cloudToast());
    ASSERT_TRUE(stack->exportToast());
    EXPECT_EQ(stack->cloudToast()->objectName(), "cloud-toast");
    EXPECT_EQ(stack->exportToast()->objectName(), "file-export-toast");
    EXPECT_EQ(stack->exportToast()->messageLabel()->text(), "Exporting Accounts.csv...");
    EXPECT_FALSE(stack->exportToast()->revealButton());
    EXPECT_EQ(stack->exportToast()->geometry().top() - stack->cloudToast()->geometry().bottom() - 1, 8)
        << "the cloud toast is above the export toast, 8 points apart";
    EXPECT_EQ(host->height() - stack->geometry().bottom() - 1, 32);

    // The export ends: the same toast, updated in place, gains the reveal button.
    FileExportToastView* exportView = stack->exportToast();
    toasts.finishFileExport(exportID, QUrl::fromLocalFile("/tmp/exports/Accounts.csv"));
    EXPECT_EQ(stack->exportToast(), exportView);
    EXPECT_EQ(exportView->messageLabel()->text(), "Exported Accounts.csv");
    ASSERT_TRUE(exportView->revealButton());
    EXPECT_EQ(exportView->revealButton()->objectName(), "show-export-in-finder-button");
    QTest::mouseClick(exportView->revealButton(), Qt::LeftButton);
    EXPECT_EQ(revealed, QList { QUrl::fromLocalFile("/tmp/exports/Accounts.csv") });
    EXPECT_TRUE(toasts.fileExportStatus().has_value()) << "revealing does not clear the status";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack->cloudToast(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack->exportToast(); }, 5000));
    EXPECT_FALSE(stack->isVisible());
}

TEST_F(KitToasts, ANewToastReplacesTheOldOneAndAProgressToastStays)
{
    toasts.showCloudToast("Uploading", ZavovozCloudToast::Tone::progress);
    QPointer<SheetToastView> first = stack->cloudToast();
    ASSERT_TRUE(first);
    toasts.showCloudToast("Uploaded", ZavovozCloudToast::Tone::info);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000)) << "a new id is a new toast";
    ASSERT_TRUE(stack->cloudToast());
    EXPECT_EQ(stack->cloudToast()->messageLabel()->text(), "Uploaded");
    EXPECT_FALSE(stack->exportToast());

    const auto failed = toasts.beginFileExport(FileExportStatus::Kind::xlsx, "Report.xlsx");
    ASSERT_TRUE(stack->exportToast());
    toasts.failFileExport(failed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack->exportToast(); }, 2000)) << "a failed export goes at once";
}

TEST_F(KitToasts, ALongFileNameWrapsWhileTheButtonKeepsItsWidth)
{
    const auto id = toasts.beginFileExport(FileExportStatus::Kind::csv, "x.csv");
    toasts.finishFileExport(id, QUrl::fromLocalFile("/tmp/" + QString("very long export name ").repeated(8) + ".csv"));
    FileExportToastView* view = stack->exportToast();
    ASSERT_TRUE(view && view->revealButton());
    layout->activate();
    EXPECT_LE(view->width(), 560);
    EXPECT_EQ(view->revealButton()->width(), view->revealButton()->sizeHint().width());
    EXPECT_LE(view->messageLabel()->height(), 2 * view->messageLabel()->fontMetrics().lineSpacing());
    EXPECT_GT(view->messageLabel()->height(), view->messageLabel()->fontMetrics().lineSpacing());
}
