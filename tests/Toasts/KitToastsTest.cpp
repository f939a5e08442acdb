#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"
#include "Toasts/SheetToastStack.h"

#include "KitFixture.h"

#include <QAbstractAnimation>
#include <QGraphicsOpacityEffect>
#include <QPointer>

using namespace zavovoz;
using namespace std::chrono_literals;

namespace {

struct KitToasts : KitFixture {
    CloudSessionModel session;
    // The real 4 and 8 seconds: the test waits for each clearing, never for a guessed time.
    StoreToasts toasts { session };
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
    // Every toast in its place, and every leaving one gone.
    void settle()
    {
        for (const SheetToastStack::ToastMotion& motion : stack->motions()) {
            if (QAbstractAnimation* timeline = motion.progress->timeline();
                timeline->state() == QAbstractAnimation::Running)
                timeline->setCurrentTime(timeline->totalDuration());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Where the bottom of a toast stands above the host's bottom edge.
    int heightAboveEdge(const QWidget* toast) const
    {
        return host->height() - (toast->mapTo(host, QPoint(0, toast->height())).y());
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
    settle();
    EXPECT_EQ(stack->cloudToast()->objectName(), "cloud-toast");
    EXPECT_EQ(stack->exportToast()->objectName(), "file-export-toast");
    EXPECT_EQ(stack->exportToast()->messageLabel()->text(), "Exporting Accounts.csv...");
    EXPECT_FALSE(stack->exportToast()->revealButton());
    EXPECT_EQ(stack->exportToast()->geometry().top() - stack->cloudToast()->geometry().bottom() - 1, 8)
        << "the cloud toast is above the export toast, 8 points apart";
    EXPECT_EQ(heightAboveEdge(stack->exportToast()), 32);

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

    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack->cloudToast(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack->exportToast(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack->isVisible(); }, 2000))
        << "the area goes once the last toast has left";
}

TEST_F(KitToasts, AToastRisesFromTheBottomEdgeAndTheOneItReplacesSinksBack)
{
    toasts.showCloudToast("Uploading", ZavovozCloudToast::Tone::progress);
    QPointer<SheetToastView> first = stack->cloudToast();
    ASSERT_TRUE(first);
    ASSERT_EQ(stack->motions().size(), 1);
    QAbstractAnimation* rise = stack->motions().first().progress->timeline();
    ASSERT_EQ(rise->state(), QAbstractAnimation::Running);
    EXPECT_EQ(rise->totalDuration(), 220);
    // Along the way it comes up from the edge and grows opaque.
    int lastHeight = heightAboveEdge(first) - 1;
    qreal lastOpacity = -1;
    for (int ms : { 0, 55, 110, 165, 220 }) {
        SCOPED_TRACE(ms);
        rise->setCurrentTime(ms);
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(first->graphicsEffect());
        const qreal opacity = effect ? effect->opacity() : 1.0;
        EXPECT_GT(heightAboveEdge(first), lastHeight);
        EXPECT_GT(opacity, lastOpacity);
        lastHeight = heightAboveEdge(first);
        lastOpacity = opacity;
    }
    EXPECT_EQ(heightAboveEdge(first), 32);
    EXPECT_FALSE(first->graphicsEffect()) << "in place it draws as any other widget";

    // A new toast takes the place of the old one, which sinks back and goes.
    toasts.showCloudToast("Moving project to Zavovoz Cloud", ZavovozCloudToast::Tone::info);
    ASSERT_TRUE(stack->cloudToast());
    EXPECT_NE(stack->cloudToast(), first.data());
    ASSERT_EQ(stack->motions().size(), 2);
    const SheetToastStack::ToastMotion leaving = stack->motions().first();
    ASSERT_TRUE(leaving.leaving);
    EXPECT_EQ(leaving.toast, first.data());
    EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    leaving.progress->timeline()->setCurrentTime(110);
    EXPECT_LT(heightAboveEdge(first), 32 + stack->cloudToast()->height() + 8);
    ASSERT_TRUE(first->graphicsEffect());
    EXPECT_LT(qobject_cast<QGraphicsOpacityEffect*>(first->graphicsEffect())->opacity(), 1.0);
    settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(stack->motions().size(), 1);
    EXPECT_EQ(heightAboveEdge(stack->cloudToast()), 32);
    // A message that fits the toast's 420 points stands on one line.
    const SheetLabel* message = stack->cloudToast()->messageLabel();
    EXPECT_LT(message->height(), 2 * message->fontMetrics().lineSpacing());
    EXPECT_LE(stack->cloudToast()->width(), 420);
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
