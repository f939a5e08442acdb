// The saved projects list: what each row offers by access and save state, the opening state,
// the delete confirmation, the three actions wired to a real store on a real library, and how
// the row's tile and Retry are drawn.

#include "StartScreenFixture.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "StartScreen/SavedSpreadsheetRow.h"
#include "StartScreen/SavedSpreadsheetsList.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace zavovoz::testing {
namespace {

using Access = StartScreenItem::Access;
using Kind = CloudProjectSaveStatus::Kind;

StartScreenItem cloudItem(const QString& title, Access access, std::optional<CloudProjectSaveStatus> status = {})
{
    const QUuid id = QUuid::createUuid();
    StartScreenItem item;
    item.id = QStringLiteral("zavovoz-cloud-") + id.toString(QUuid::WithoutBraces);
    item.title = title;
    item.subtitle = access == Access::owner ? QStringLiteral("Cloud project") : QStringLiteral("Shared with you");
    item.access = access;
    item.source = StartScreenItem::Source::zavovozCloud(id);
    item.saveStatus = status;
    return item;
}

StartScreenItem localItem(const QUuid& id, const QString& title)
{
    StartScreenItem item;
    item.id = QStringLiteral("project-") + id.toString(QUuid::WithoutBraces);
    item.title = title;
    item.subtitle = QStringLiteral("Stored on this computer");
    item.access = Access::local;
    item.source = StartScreenItem::Source::project(id);
    return item;
}

StartScreenItem fileItem(const QString& title)
{
    StartScreenItem item;
    item.id = QStringLiteral("file-") + title;
    item.title = title;
    item.subtitle = QStringLiteral("Recent file");
    item.access = Access::local;
    item.source = StartScreenItem::Source::file(QUrl::fromLocalFile(QStringLiteral("/tmp/") + title));
    return item;
}

// The box of the pixels in `area` painted other than `fill`, relative to the area.
QRect paintedBox(const QImage& image, const QRect& area, const QColor& fill)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != fill)
                box |= QRect(x - area.left(), y - area.top(), 1, 1);
        }
    }
    return box;
}

class SavedSpreadsheetsListTest : public StartScreenFixture {
protected:
    std::unique_ptr<SavedSpreadsheetsList> makeList(
        const QList<StartScreenItem>& items, const std::optional<QUuid>& opening = std::nullopt)
    {
        auto list = std::make_unique<SavedSpreadsheetsList>(
            items, opening, [this](const StartScreenItem& item) { opened.append(item); },
            [this](const StartScreenItem& item) { deleted.append(item); },
            [this](const StartScreenItem& item) { retried.append(item); });
        list->resize(640, 80 * qMax<qsizetype>(1, items.size()));
        list->show();
        return list;
    }

    static QAbstractButton* mainButton(QWidget& list, const StartScreenItem& item)
    {
        return list.findChild<QAbstractButton*>(QStringLiteral("start-screen-project-row-") + item.id);
    }
    static SavedSpreadsheetRow* row(SavedSpreadsheetsList& list, const StartScreenItem& item)
    {
        for (SavedSpreadsheetRow* row : list.rows()) {
            if (row->item().id == item.id)
                return row;
        }
        return nullptr;
    }
    static SheetButton* deleteButton(QWidget& list, const StartScreenItem& item)
    {
        return list.findChild<SheetButton*>(QStringLiteral("start-screen-delete-project-") + item.id);
    }
    static void hover(SavedSpreadsheetRow* row)
    {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QCoreApplication::sendEvent(row, &enter);
    }
    static QString badgeTexts(QWidget* row, const QString& name)
    {
        QStringList texts;
        for (auto* label : row->findChildren<SheetLabel*>(name))
            texts.append(label->text());
        return texts.join(u',');
    }

    QList<StartScreenItem> opened;
    QList<StartScreenItem> deleted;
    QList<StartScreenItem> retried;
};

TEST_F(SavedSpreadsheetsListTest, EachRowOffersWhatItsAccessAndSaveStateAllow)
{
    struct Case {
        const char* name;
        Access access;
        std::optional<CloudProjectSaveStatus> status;
        std::optional<QString> accessBadge;
        bool retry;
        bool deletable;
        QString statusText;
        QString statusTooltip;
    };
    const QList<Case> cases = {
        { "editor, failed", Access::editor, CloudProjectSaveStatus::failed(QStringLiteral("The service refused.")),
            QStringLiteral("Can edit"), true, false, QStringLiteral("Couldn\u2019t save"),
            QStringLiteral("The service refused.") },
        { "viewer, failed", Access::viewer, CloudProjectSaveStatus::failed(QStringLiteral("No.")),
            QStringLiteral("Can view"), false, false, QStringLiteral("Couldn\u2019t save"), QStringLiteral("No.") },
        { "owner, paused", Access::owner, CloudProjectSaveStatus::offlinePaused(), std::nullopt, true, true,
            QStringLiteral("Sign in to save"), QString() },
        { "owner, reopen", Access::owner, CloudProjectSaveStatus::needsReopen(QStringLiteral("Changed elsewhere.")),
            std::nullopt, false, true, QStringLiteral("Reopen to merge"), QStringLiteral("Changed elsewhere.") },
        { "owner, saving", Access::owner, CloudProjectSaveStatus::saving(), std::nullopt, false, true,
            QStringLiteral("Saving\u2026"), QString() },
        { "owner, saved", Access::owner, CloudProjectSaveStatus::saved(), std::nullopt, false, true,
            QStringLiteral("Saved"), QString() },
        { "cached cloud, failed", Access::cachedCloud, CloudProjectSaveStatus::failed(QStringLiteral("x")),
            std::nullopt, false, false, QStringLiteral("Couldn\u2019t save"), QStringLiteral("x") },
        { "local", Access::local, std::nullopt, std::nullopt, false, true, QString(), QString() },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const StartScreenItem item = cloudItem(QStringLiteral("Plan"), test.access, test.status);
        auto list = makeList({ item });
        SavedSpreadsheetRow* line = row(*list, item);
        ASSERT_NE(line, nullptr);

        auto* access = line->findChild<QWidget*>(QStringLiteral("start-screen-access-badge"));
        EXPECT_EQ(access ? std::optional(access->accessibleName()) : std::nullopt, test.accessBadge);
        auto* retry = list->findChild<SheetButton*>(QStringLiteral("start-screen-retry-save-") + item.id);
        EXPECT_EQ(retry != nullptr, test.retry);
        EXPECT_EQ(deleteButton(*list, item) != nullptr, test.deletable);
        EXPECT_EQ(badgeTexts(line, QStringLiteral("start-screen-save-status-text")), test.statusText);
        auto* status = line->findChild<QWidget*>(QStringLiteral("start-screen-save-status"));
        EXPECT_EQ(status ? status->toolTip() : QString(), test.statusTooltip);

        if (retry) {
            QTest::mouseClick(retry, Qt::LeftButton);
            ASSERT_EQ(retried.size(), 1);
            EXPECT_EQ(retried.takeFirst(), item);
        }
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(SavedSpreadsheetsListTest, TheDeleteButtonShowsAndTakesClicksOnlyUnderThePointer)
{
    const StartScreenItem item = localItem(QUuid::createUuid(), QStringLiteral("Budget"));
    auto list = makeList({ item });
    SheetButton* button = deleteButton(*list, item);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Delete project and data"));

    hover(row(*list, item));
    EXPECT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(list->isConfirmingProjectDeletion());
    EXPECT_EQ(list->projectPendingDeletion(), item);
    EXPECT_TRUE(deleted.isEmpty());
}

TEST_F(SavedSpreadsheetsListTest, WhileAProjectOpensNoRowOpensAndOnlyTheOpeningRowSpins)
{
    const StartScreenItem opening = localItem(QUuid::createUuid(), QStringLiteral("Opening"));
    const StartScreenItem other = cloudItem(QStringLiteral("Other"), Access::owner, CloudProjectSaveStatus::saved());
    const StartScreenItem file = fileItem(QStringLiteral("sheet.csv"));
    auto list = makeList({ opening, other, file }, opening.source.id);

    for (const StartScreenItem& item : { opening, other, file })
        EXPECT_FALSE(mainButton(*list, item)->isEnabled()) << item.title.toStdString();
    EXPECT_TRUE(row(*list, opening)->isOpening());
    EXPECT_FALSE(row(*list, file)->isOpening());
    EXPECT_NE(row(*list, opening)->findChild<QWidget*>(QStringLiteral("start-screen-opening-indicator")), nullptr);
    EXPECT_EQ(deleteButton(*list, opening), nullptr);

    // The other owner's row keeps its badge; its delete button stays out of reach even hovered.
    EXPECT_EQ(badgeTexts(row(*list, other), QStringLiteral("start-screen-save-status-text")), QStringLiteral("Saved"));
    hover(row(*list, other));
    EXPECT_FALSE(deleteButton(*list, other)->isVisible());
    QTest::mouseClick(mainButton(*list, other), Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());

    // When the opening ends, every row follows at once.
    list->setOpeningProjectID(std::nullopt);
    for (const StartScreenItem& item : { opening, other, file })
        EXPECT_TRUE(mainButton(*list, item)->isEnabled()) << item.title.toStdString();
    EXPECT_NE(deleteButton(*list, opening), nullptr);
}

TEST_F(SavedSpreadsheetsListTest, TheConfirmationNamesWhereTheProjectLivesAndOnlyItsDestructiveButtonDeletes)
{
    struct Case {
        StartScreenItem item;
        QString message;
        QString button;
    };
    const QUuid id = QUuid::createUuid();
    const QList<Case> cases = {
        { localItem(id, QStringLiteral("Budget")),
            QStringLiteral("This permanently removes \"Budget\" and its saved tables, records, and views from this "
                           "computer."),
            QStringLiteral("Delete from This Computer") },
        { cloudItem(QStringLiteral("Roadmap"), Access::owner),
            QStringLiteral("This permanently removes \"Roadmap\" and its saved tables, records, and views from "
                           "Zavovoz Cloud."),
            QStringLiteral("Delete from Zavovoz Cloud") },
        { fileItem(QStringLiteral("a.csv")), QStringLiteral("This removes \"a.csv\" from recent projects."),
            QStringLiteral("Remove from Recents") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.item.title.toStdString());
        auto list = makeList({ test.item });
        list->requestDeletion(test.item);
        QMessageBox* box = list->deleteConfirmation();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Delete project?"));
        EXPECT_EQ(box->text(), test.message);
        auto* confirm = box->findChild<QPushButton*>(QStringLiteral("start-screen-delete-project-confirm"));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->text(), test.button);

        QTest::mouseClick(
            box->findChild<QPushButton*>(QStringLiteral("start-screen-delete-project-cancel")), Qt::LeftButton);
        EXPECT_TRUE(deleted.isEmpty());
        EXPECT_FALSE(list->isConfirmingProjectDeletion());
        EXPECT_FALSE(list->projectPendingDeletion());

        // Asked again and confirmed, the item captured at the request is deleted once, even
        // after the rows changed under the open confirmation.
        list->requestDeletion(test.item);
        list->setItems({});
        QTest::mouseClick(
            list->deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("start-screen-delete-project-confirm")),
            Qt::LeftButton);
        ASSERT_EQ(deleted.size(), 1);
        EXPECT_EQ(deleted.takeFirst(), test.item);
        EXPECT_FALSE(list->isConfirmingProjectDeletion());
        EXPECT_EQ(list->deleteConfirmation(), nullptr);
    }
}

TEST_F(SavedSpreadsheetsListTest, RequestsForItemsTheUserDoesNotOwnAreRefused)
{
    for (Access access : { Access::editor, Access::viewer, Access::cachedCloud }) {
        auto list = makeList({});
        list->requestDeletion(cloudItem(QStringLiteral("Shared"), access));
        EXPECT_FALSE(list->isConfirmingProjectDeletion());
        EXPECT_EQ(list->deleteConfirmation(), nullptr);
    }
}

TEST_F(SavedSpreadsheetsListTest, ALongTitleIsCutBeforeTheBadgesAndIsTheRowsTooltip)
{
    const QString title = QStringLiteral("A very long project title that cannot possibly fit into the row at all");
    StartScreenItem item = cloudItem(title, Access::editor);
    item.badge = QStringLiteral("New");
    auto list = makeList({ item });
    list->resize(360, 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainButton(*list, item)->toolTip(), title);
    auto* titleLabel = list->findChild<SheetElidedLabel*>(QStringLiteral("start-screen-project-title"));
    ASSERT_NE(titleLabel, nullptr);
    EXPECT_NE(titleLabel->shownText(), title);
    EXPECT_TRUE(titleLabel->shownText().endsWith(QChar(0x2026)));
    auto* badge = list->findChild<QWidget*>(QStringLiteral("start-screen-project-badge"));
    auto* access = list->findChild<QWidget*>(QStringLiteral("start-screen-access-badge"));
    EXPECT_GE(badge->width(), badge->sizeHint().width());
    EXPECT_GE(access->width(), access->sizeHint().width());
}

// The container's wiring through the window's store: open and delete reach the library.
TEST_F(SavedSpreadsheetsListTest, OpenAndConfirmedDeleteActOnTheLibraryThroughTheStore)
{
    const QUuid keep = repository->createStarterProject(QStringLiteral("Keep"));
    const QUuid drop = repository->createStarterProject(QStringLiteral("Drop"));
    const StartScreenItem keepItem = localItem(keep, QStringLiteral("Keep"));
    const StartScreenItem dropItem = localItem(drop, QStringLiteral("Drop"));
    SavedSpreadsheetsList list(
        { keepItem, dropItem }, std::nullopt, [this](const StartScreenItem& item) { store->openStartScreenItem(item); },
        [this](const StartScreenItem& item) { store->deleteProject(item); },
        [this](const StartScreenItem& item) {
            if (item.source.kind == StartScreenItem::Source::Kind::zavovozCloud)
                store->cloudAccount().retryFailedCloudSave(item.source.id);
        });
    list.resize(640, 200);
    list.show();

    QTest::mouseClick(mainButton(list, keepItem), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == keep; }));

    list.requestDeletion(dropItem);
    QTest::mouseClick(
        list.deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("start-screen-delete-project-confirm")),
        Qt::LeftButton);
    QStringList names;
    for (const ProjectSummary& project : repository->listProjects())
        names.append(project.name);
    EXPECT_EQ(names, QStringList { QStringLiteral("Keep") });
    EXPECT_EQ(store->statusText(), QStringLiteral("Deleted project"));
}

TEST_F(SavedSpreadsheetsListTest, RetryReachesTheCloudSideWithTheCloudProjectsIdentifier)
{
    const StartScreenItem item
        = cloudItem(QStringLiteral("Plan"), Access::owner, CloudProjectSaveStatus::failed(QStringLiteral("No.")));
    SavedSpreadsheetsList list({ item }, std::nullopt, {}, {},
        [this](const StartScreenItem& retried) { store->cloudAccount().retryFailedCloudSave(retried.source.id); });
    list.show();
    QTest::mouseClick(
        list.findChild<SheetButton*>(QStringLiteral("start-screen-retry-save-") + item.id), Qt::LeftButton);
    EXPECT_EQ(cloud.retries, QList<QUuid> { item.source.id });
}

TEST_F(SavedSpreadsheetsListTest, TheRowsTileDrawsItsSymbolAtTheIconFontSize)
{
    const StartScreenItem item = localItem(QUuid::createUuid(), QStringLiteral("Budget"));
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(Appearance::rawValue(mode).toStdString());
        Appearance::instance().setMode(mode);
        auto list = makeList({ item });
        auto* tile = list->findChild<SheetIconTile*>();
        ASSERT_NE(tile, nullptr);
        const QColor fill = DesignTokens::secondaryBackground.resolved();
        const QColor ink = DesignTokens::textPrimary.resolved();
        const QImage shown = list->grab().toImage();

        QImage expected(tile->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(fill);
        QPainter painter(&expected);
        SymbolTable::paint(painter, QRectF(expected.rect()), u"tablecells", ink, 16);
        painter.end();
        // Inside the tile's rounded corners, which show the row behind them.
        const QRect inside = expected.rect().adjusted(2, 2, -2, -2);
        const QRect glyph = paintedBox(expected, inside, fill);
        ASSERT_FALSE(glyph.isEmpty());
        EXPECT_EQ(paintedBox(shown, inside.translated(tile->mapTo(list.get(), QPoint(0, 0))), fill), glyph);
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

// With ZAVOVOZ_SCREENSHOT_DIR set, the hovered row is saved there to be looked at.
TEST_F(SavedSpreadsheetsListTest, RetryKeepsItsPlumTextOnTheRowsHoverFillUnderThePointer)
{
    const StartScreenItem item = cloudItem(
        QStringLiteral("Plan"), Access::owner, CloudProjectSaveStatus::failed(QStringLiteral("Server said no")));
    const StartScreenItem other = localItem(QUuid::createUuid(), QStringLiteral("Budget"));
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(Appearance::rawValue(mode).toStdString());
        Appearance::instance().setMode(mode);
        // About as wide as the start screen's list, and narrower.
        for (const int width : { 940, 420 }) {
            auto list = makeList({ item, other });
            list->resize(width, 160);
            SavedSpreadsheetRow* line = row(*list, item);
            auto* retry = list->findChild<SheetButton*>(QStringLiteral("start-screen-retry-save-") + item.id);
            ASSERT_NE(retry, nullptr);
            // From the list's padding onto the button, so the pointer enters the row afresh.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
            QTest::mouseMove(list.get(), QPoint(2, 2));
            QTest::mouseMove(retry, retry->rect().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return line->isHovered() && !retry->isAnimating(); }, 2000));

            const QColor fill = DesignTokens::hoverFill.resolved();
            const QColor plum = DesignTokens::plum.resolved();
            const QImage shown = line->grab().toImage();
            if (!shots.isEmpty()) {
                shown.save(QDir(shots).filePath(
                    QStringLiteral("saved-row-retry-hovered-%1-%2.png").arg(Appearance::rawValue(mode)).arg(width)));
            }
            // The label's fully inked pixels are plum and none is inked deeper; the edge
            // around the label is the fill itself.
            const QRect area = retry->geometry().adjusted(-3, -3, 3, 3);
            const auto fromFill = [&](const QColor& color) {
                return std::hypot(color.red() - fill.red(), color.green() - fill.green(), color.blue() - fill.blue());
            };
            int plumPixels = 0;
            int deeper = 0;
            int edgeOff = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor pixel = shown.pixelColor(x, y);
                    plumPixels += pixel == plum ? 1 : 0;
                    deeper += fromFill(pixel) > fromFill(plum) ? 1 : 0;
                    edgeOff += !retry->geometry().contains(x, y) && pixel != fill ? 1 : 0;
                }
            }
            EXPECT_GT(plumPixels, 0) << width;
            EXPECT_EQ(deeper, 0) << width;
            EXPECT_EQ(edgeOff, 0) << width;
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

} // namespace
} // namespace zavovoz::testing
