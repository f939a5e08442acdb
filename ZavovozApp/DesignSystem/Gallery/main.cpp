// The design gallery: every kit control in its states, in light and dark. Built with the
// project for whoever works on the kit, never installed.
//   ZavovozDesignGallery              shows the pages in a window
//   ZavovozDesignGallery --out DIR    saves each page as DIR/<page>-light.png and -dark.png
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Gallery/GalleryRegistry.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

using namespace zavovoz;
using namespace zavovoz::gallery;

namespace {

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

int saveScreenshots(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    for (const auto mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const GalleryPage& page : GalleryRegistry::pages()) {
            GalleryPageContent content = page.build();
            QWidget* window = content.widget;
            window->adjustSize();
            window->resize(qMax(window->width(), 720), window->height());
            window->show();
            window->activateWindow();
            runEventsFor(50);
            if (content.afterShow)
                content.afterShow();
            // Hover and press changes ease in; let them finish before the picture.
            runEventsFor(300);
            const QString path
                = QDir(folder).filePath(page.name + QLatin1Char('-') + Appearance::rawValue(mode) + ".png");
            if (!window->grab().save(path)) {
                std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
            delete window;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype out = arguments.indexOf(QStringLiteral("--out"));
    if (out >= 0) {
        if (out + 1 >= arguments.size()) {
            std::fprintf(stderr, "usage: ZavovozDesignGallery [--out DIR]\n");
            return 2;
        }
        return saveScreenshots(arguments[out + 1]);
    }
    QTabWidget tabs;
    for (const GalleryPage& page : GalleryRegistry::pages()) {
        auto* scroll = new QScrollArea;
        GalleryPageContent content = page.build();
        scroll->setWidget(content.widget);
        scroll->setWidgetResizable(true);
        tabs.addTab(scroll, page.name);
    }
    tabs.resize(960, 720);
    tabs.show();
    return app.exec();
}
