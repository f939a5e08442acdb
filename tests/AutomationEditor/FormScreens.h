#pragma once
// Grabs of a form in light and dark at each size, saved to ZAVOVOZ_SCREENSHOT_DIR as
// NAME-MODE-WIDTHxHEIGHT.png when it is set; the appearance goes back to light afterwards.

#include "DesignSystem/Appearance.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace zavovoz::testing {

// A 1180×760 window holding `form` in a scroll area 24 points in from its edges, shown; false
// in `exposed` when the window system did not show it.
inline std::unique_ptr<QWidget> showFormInWindow(QWidget* form, bool* exposed = nullptr)
{
    auto window = std::make_unique<QWidget>();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(form);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(scroll);
    window->resize(1180, 760);
    window->show();
    const bool shown = QTest::qWaitForWindowExposed(window.get());
    if (exposed)
        *exposed = shown;
    return window;
}

inline QList<QImage> grabInBothAppearances(
    QWidget& widget, const QString& name, const QList<QSize>& sizes = { QSize(1180, 760), QSize(1080, 720) })
{
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    QList<QImage> images;
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const QSize size : sizes) {
            widget.resize(size);
            QTest::qWait(30);
            const QImage image = widget.grab().toImage();
            images.append(image);
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                    .arg(name, Appearance::rawValue(mode))
                                                    .arg(size.width())
                                                    .arg(size.height())));
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
    return images;
}

} // namespace zavovoz::testing
