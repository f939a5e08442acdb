// The grid as a window shows it, in light and dark, at the default and the smallest window
// size. With ZAVOVOZ_SCREENSHOT_DIR set, each grab is saved there to be looked at.
#include "GridFixture.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>

namespace zavovoz::testing {
namespace {

class GridLookTest : public GridFixture {
protected:
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        GridFixture::TearDown();
    }
};

TEST_F(GridLookTest, TheGridFillsItsWindowInBothAppearancesAndSizes)
{
    openProject(createProject(40));
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            showGrid(size);
            const QImage image = window()->grab().toImage();
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("grid-%1x%2-%3.png")
                                                    .arg(size.width())
                                                    .arg(size.height())
                                                    .arg(Appearance::rawValue(mode))));
            EXPECT_EQ(image.size(), size);
            // Both scroll bars show, and the viewport takes the rest of the window.
            EXPECT_TRUE(grid().verticalScrollBar()->isVisible());
            EXPECT_TRUE(grid().horizontalScrollBar()->isVisible());
            EXPECT_GT(grid().viewport()->width(), size.width() - 40);
            // Right of the last column (and its add-column strip) the window's background shows.
            const QPoint beyond = grid().viewport()->mapTo(window(), QPoint(grid().viewport()->width() - 3, 400));
            if (grid().contentSize().width() < grid().viewport()->width() - 3) {
                EXPECT_EQ(image.pixelColor(beyond), DesignTokens::appBackground.resolved())
                    << Appearance::rawValue(mode).toStdString();
            }
        }
    }
}

} // namespace
} // namespace zavovoz::testing
