#pragma once
// The gallery's pages. Each family of controls registers its page builders from a file of
// its own with a GalleryRegistration at namespace scope, so a new family touches no shared
// list. Main thread.

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace zavovoz::gallery {

struct GalleryPageContent {
    QWidget* widget = nullptr;
    // Run once the page is shown: puts controls into the states they demonstrate (hover,
    // press, focus), which need a visible window.
    std::function<void()> afterShow;
};

struct GalleryPage {
    QString name; // also the screenshot file name
    int order = 0;
    std::function<GalleryPageContent()> build;
};

class GalleryRegistry {
public:
    static void add(GalleryPage page);
    // By order, then name.
    static QList<GalleryPage> pages();
};

struct GalleryRegistration {
    GalleryRegistration(QString name, int order, std::function<GalleryPageContent()> build);
};

} // namespace zavovoz::gallery
