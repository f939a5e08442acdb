// The kanban board, its setup panel and its record sheet in the whole window, in light and
// dark at the default and the smallest window size, and the image a dragged card shows. With
// ZAVOVOZ_SCREENSHOT_DIR set, the grabs are saved there to be looked at; the test itself checks
// what the window holds.
#include "KanbanFixture.h"

#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Surfaces/SheetClickAwayDialog.h"
#include "StartScreen/OnboardingCompletion.h"
#include "Store/Views/StoreKanban.h"
#include "Workspace/Kanban/KanbanBoardView.h"
#include "Workspace/Kanban/KanbanCardList.h"
#include "Workspace/Kanban/KanbanColumnView.h"
#include "Workspace/Kanban/KanbanRecordEditorView.h"
#include "Workspace/Kanban/KanbanSetupView.h"
#include "Workspace/MainWindowView.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QSettings>
#include <QTest>

namespace zavovoz::testing {
namespace {

class KanbanScreensTest : public KanbanFixture {
protected:
    void TearDown() override
    {
        view.reset();
        Appearance::instance().setMode(AppearanceMode::light);
        KanbanFixture::TearDown();
    }
    void showWindow()
    {
        identity.setHasLoadedInitialCloudData(true);
        const QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            setHasCompletedOnboarding(settings, true);
        }
        view = std::make_unique<MainWindowView>(*store, updates, nullptr, settingsFile);
        view->resize(1180, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    KanbanBoardView* board() const { return view->findChild<KanbanBoardView*>(); }
    // Every appearance and window size, each grab saved under the name and its look.
    void grabAll(const QString& name)
    {
        const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                view->resize(size);
                QTest::qWait(30);
                const QImage image = view->grab().toImage();
                EXPECT_EQ(image.size(), size * view->devicePixelRatioF());
                if (!shots.isEmpty()) {
                    image.save(QDir(shots).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                        .arg(name, Appearance::rawValue(mode))
                                                        .arg(size.width())
                                                        .arg(size.height())));
                }
            }
        }
        Appearance::instance().setMode(AppearanceMode::light);
    }

    UpdateController updates { QStringList(), UpdateController::feedUpdaterFactory() };
    std::unique_ptr<MainWindowView> view;
};

TEST_F(KanbanScreensTest, ABoardOfManyColumnsItsSheetAndItsSetupPanel)
{
    const QStringList options = { "Backlog", "To do", "Design", "In progress", "Review", "Testing", "Staging", "Done",
        "Archived with a long option name" };
    QList<Task> list;
    for (int i = 0; i < 60; ++i) {
        list.append({ QStringLiteral("Task %1%2").arg(i + 1).arg(i % 7 == 0 ? " with a title long enough to wrap" : ""),
            i % 11 == 10 ? QString() : options.at(i % options.size()), QString::number(i % 5 + 1) });
    }
    openProject(createTasks(list, options));
    showWindow();
    ASSERT_NE(board(), nullptr);
    ASSERT_EQ(board()->columns().size(), options.size() + 1);
    for (KanbanColumnView* column : board()->columns())
        EXPECT_EQ(column->width(), KanbanColumnView::columnWidth);
    grabAll(QStringLiteral("kanban-board"));

    // What a dragged card shows under the pointer, in both looks.
    QImage dragged;
    board()->setDragStarter([&](QDrag& drag) {
        dragged = drag.pixmap().toImage();
        return Qt::IgnoreAction;
    });
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        KanbanCardList* cards = board()->columns().first()->cardList();
        const QPoint start = cards->cardRect(0)->center();
        QTest::mousePress(cards->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(cards->viewport(), start + QPoint(0, QApplication::startDragDistance() + 1));
        QTest::mouseRelease(cards->viewport(), Qt::LeftButton, {}, start);
        EXPECT_EQ(dragged.size(),
            QSize(KanbanColumnView::columnWidth - 2 * KanbanColumnView::inset, 44) * view->devicePixelRatioF());
        const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            dragged.save(
                QDir(shots).filePath(QStringLiteral("kanban-card-drag-%1.png").arg(Appearance::rawValue(mode))));
    }
    Appearance::instance().setMode(AppearanceMode::light);

    const KanbanBoardColumn review = store->kanban().kanbanBoard().columns.at(4);
    view->openRecordDialog(KanbanRecordSheet::create(review));
    ASSERT_NE(qobject_cast<KanbanRecordEditorView*>(view->recordDialogPresenter()->content()), nullptr);
    grabAll(QStringLiteral("kanban-sheet"));
    view->dismissRecordDialog();

    store->kanban().updateActiveKanbanView([](SheetView& active) { active.kanban.groupFieldID.reset(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return board()->setupView() != nullptr; }, 5000));
    grabAll(QStringLiteral("kanban-setup"));
}

} // namespace
} // namespace zavovoz::testing
