#pragma once
// Lays a gallery page out as titled sections of labelled rows of controls, and collects the
// state changes to apply once the page is shown. Main thread.

#include "DesignSystem/Gallery/GalleryRegistry.h"

#include <QList>
#include <QString>
#include <functional>

class QGridLayout;
class QWidget;

namespace zavovoz::gallery {

class GalleryPageBuilder {
public:
    GalleryPageBuilder();

    void section(const QString& title);
    void row(const QString& label, const QList<QWidget*>& widgets);
    void afterShow(std::function<void()> step);
    GalleryPageContent take();

    // States that need a shown window.
    static void hover(QWidget* widget);
    static void press(QWidget* widget);

private:
    QWidget* page_;
    QGridLayout* grid_;
    int nextRow_ = 0;
    QList<std::function<void()>> steps_;
};

} // namespace zavovoz::gallery
