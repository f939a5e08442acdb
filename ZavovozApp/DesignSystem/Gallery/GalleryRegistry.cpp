#include "DesignSystem/Gallery/GalleryRegistry.h"

#include <algorithm>

namespace zavovoz::gallery {

namespace {

QList<GalleryPage>& registered()
{
    // Filled by static registrations, so it must exist before the first of them runs.
    static QList<GalleryPage> pages;
    return pages;
}

} // namespace

void GalleryRegistry::add(GalleryPage page) { registered().append(std::move(page)); }

QList<GalleryPage> GalleryRegistry::pages()
{
    QList<GalleryPage> pages = registered();
    std::stable_sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return pages;
}

GalleryRegistration::GalleryRegistration(QString name, int order, std::function<GalleryPageContent()> build)
{
    GalleryRegistry::add({ std::move(name), order, std::move(build) });
}

} // namespace zavovoz::gallery
