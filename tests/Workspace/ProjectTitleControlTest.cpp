#include "CloudFakes.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "Workspace/Title/ProjectTitleOverlay.h"
#include "Workspace/Title/ProjectToolbarTitleControl.h"
#include "Workspace/Title/ZoomWindowOnProjectOpen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz {
namespace {

// A window holding a title control whose actions are recorded in order, and a second field
// that focus can move to.
class TitleWindow {
public:
    explicit TitleWindow(const QString& title)
    {
        auto* layout = new QVBoxLayout(&window);
        control = new ProjectToolbarTitleControl(
            title, [this] { events.append(QStringLiteral("back")); },
            [this](const QString& name) { events.append(QStringLiteral("rename:") + name); }, &window);
        layout->addWidget(control);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QLineEdit* field() const { return control->titleField()->textField(); }
    // Clicks into the title, replaces its text by typing and leaves it as `leave` says.
    void type(const QString& text)
    {
        QTest::mouseClick(field(), Qt::LeftButton);
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        QTest::keyClicks(field(), text);
    }

    // Declared first, so that it outlives the window: closing the window ends an edit, which
    // records its event.
    QStringList events;
    QWidget window;
    ProjectToolbarTitleControl* control = nullptr;
    QLineEdit* elsewhere = nullptr;
};

TEST(ProjectTitleControlTest, EndingAnEditCommitsTheTrimmedTitleOrRestoresAnEmptyOne)
{
    enum class Leave { returnKey, tabKey, focusElsewhere };
    struct Case {
        QString typed;
        Leave leave;
        QStringList events;
        QString shown;
    };
    const Case cases[] = {
        { QStringLiteral("  Roadmap  "), Leave::returnKey, { QStringLiteral("rename:Roadmap") },
            QStringLiteral("Roadmap") },
        { QStringLiteral("Roadmap 2"), Leave::focusElsewhere, { QStringLiteral("rename:Roadmap 2") },
            QStringLiteral("Roadmap 2") },
        { QStringLiteral("Plan"), Leave::tabKey, { QStringLiteral("rename:Plan") }, QStringLiteral("Plan") },
        { QStringLiteral("   "), Leave::returnKey, {}, QStringLiteral("Plan") },
        { QString(), Leave::returnKey, {}, QStringLiteral("Plan") },
    };
    for (const Case& c : cases) {
        TitleWindow w(QStringLiteral("Plan"));
        w.type(c.typed);
        EXPECT_TRUE(w.control->titleField()->isEditing());
        if (c.leave == Leave::returnKey)
            QTest::keyClick(w.field(), Qt::Key_Return);
        else if (c.leave == Leave::tabKey)
            QTest::keyClick(w.field(), Qt::Key_Tab);
        else
            QTest::mouseClick(w.elsewhere, Qt::LeftButton);
        EXPECT_EQ(w.events, c.events) << c.typed.toStdString();
        EXPECT_EQ(w.field()->text(), c.shown) << c.typed.toStdString();
        EXPECT_FALSE(w.control->titleField()->isEditing());
    }
}

TEST(ProjectTitleControlTest, CommittingTheUnchangedTitleStillRenames)
{
    TitleWindow w(QStringLiteral("Plan"));
    QTest::mouseClick(w.field(), Qt::LeftButton);
    QTest::keyClick(w.field(), Qt::Key_Return);
    EXPECT_EQ(w.events, QStringList { QStringLiteral("rename:Plan") });
}

TEST(ProjectTitleControlTest, ATitleChangeFromElsewhereWaitsForTheEditInProgress)
{
    TitleWindow w(QStringLiteral("Plan"));
    w.type(QStringLiteral("Draft"));
    w.control->setTitle(QStringLiteral("Renamed elsewhere"));
    EXPECT_EQ(w.field()->text(), QStringLiteral("Draft"));
    QTest::keyClick(w.field(), Qt::Key_Escape);
    w.elsewhere->setFocus();
    w.control->setTitle(QStringLiteral("Later"));
    EXPECT_EQ(w.field()->text(), QStringLiteral("Later"));
}

TEST(ProjectTitleControlTest, TheFieldWidthFollowsItsTextBetweenTheBounds)
{
    TitleWindow w { QString() };
    ToolbarTitleField* title = w.control->titleField();
    const int untitledWidth = title->fieldWidth();
    EXPECT_EQ(
        untitledWidth, std::clamp(w.field()->fontMetrics().horizontalAdvance(QStringLiteral("Untitled")) + 4, 60, 280));
    title->setTitle(QStringLiteral("A"));
    EXPECT_EQ(title->fieldWidth(), 60);
    title->setTitle(QString(200, QLatin1Char('W')));
    EXPECT_EQ(title->fieldWidth(), 280);
}

TEST(ProjectTitleControlTest, HoveringBlendsTheFillInAndOutWhileEditingShowsItAtOnce)
{
    TitleWindow w(QStringLiteral("Plan"));
    ToolbarTitleField* title = w.control->titleField();
    const QColor hover = DesignTokens::hoverFill.resolved();
    // A point of the padding, clear of the text and the corners.
    const auto shown = [&] { return title->grab().toImage().pixelColor(4, ToolbarTitleField::height / 2); };
    const QColor clear = shown();
    ASSERT_NE(clear, hover);

    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(title, &enter);
    EXPECT_NE(shown(), hover); // the blend has only begun
    QTRY_COMPARE(shown(), hover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(title, &leave);
    EXPECT_NE(shown(), clear);
    QTRY_COMPARE(shown(), clear);

    w.field()->setFocus();
    QTRY_VERIFY(title->isEditing());
    EXPECT_EQ(shown(), hover);
}

TEST(ProjectTitleControlTest, TheBackButtonCommitsTheEditBeforeLeavingOnTheNextTurn)
{
    TitleWindow w(QStringLiteral("Plan"));
    w.type(QStringLiteral("Roadmap"));
    QTest::mouseClick(w.control->backButton()->button(), Qt::LeftButton);
    EXPECT_EQ(w.events, QStringList { QStringLiteral("rename:Roadmap") });
    QTRY_COMPARE(w.events, (QStringList { QStringLiteral("rename:Roadmap"), QStringLiteral("back") }));
}

TEST(ProjectTitleControlTest, TheOverlayRenamesTheStoredProjectAndClosesItAfterTheCommit)
{
    testing::CloudTestStore cloud;
    ASSERT_TRUE(cloud.openStarterProject(QStringLiteral("Plan")));
    QWidget workspace;
    workspace.resize(1180, 760);
    ProjectTitleOverlay overlay(*cloud.store, workspace);
    auto* elsewhere = new QLineEdit(&workspace);
    elsewhere->move(400, 400);
    workspace.show();
    QApplication::setActiveWindow(&workspace);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workspace));
    EXPECT_EQ(overlay.pos(), QPoint(8, 32));

    QLineEdit* field = overlay.control()->titleField()->textField();
    EXPECT_EQ(field->text(), QStringLiteral("Plan"));
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral(" Roadmap "));
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    QTRY_COMPARE(cloud.store->documentTitle(), QStringLiteral("Roadmap"));

    const QUuid projectID = cloud.store->activeProjectID().value();
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Launch"));
    QTest::mouseClick(overlay.control()->backButton()->button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!cloud.store->hasActiveDocument(), 20000);
    EXPECT_EQ(cloud.repository->openProject(projectID).name(), QStringLiteral("Launch"))
        << "the edit was saved before the project closed";
}

TEST(ProjectTitleControlTest, AProjectOpeningMaximisesANormalWindowOnce)
{
    QWidget window;
    auto* zoom = new ZoomWindowOnProjectOpen(&window);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    zoom->setIsProjectOpen(true);
    QTRY_VERIFY(window.isMaximized());
    window.showNormal();
    zoom->setIsProjectOpen(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isMaximized()) << "open to open is no new opening";

    zoom->setIsProjectOpen(false);
    zoom->setIsProjectOpen(true);
    QTRY_VERIFY(window.isMaximized());

    window.showFullScreen();
    zoom->setIsProjectOpen(false);
    zoom->setIsProjectOpen(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_FALSE(zoom->needsZoom());
}

TEST(ProjectTitleControlTest, AZoomAskedForBeforeTheWindowShowsHappensWhenItDoes)
{
    QWidget window;
    auto* zoom = new ZoomWindowOnProjectOpen(&window);
    zoom->setIsProjectOpen(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(zoom->needsZoom());
    window.show();
    QTRY_VERIFY(window.isMaximized());
}

} // namespace
} // namespace zavovoz
