#include "DesignSystem/Appearance.h"

#include "DesignSystem/DesignTokens.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QSettings>
#include <QWidget>

namespace zavovoz {

Appearance& Appearance::instance()
{
    // Parented to the application so it dies with it; never copied.
    static Appearance* appearance = new Appearance();
    return *appearance;
}

Appearance::Appearance()
    : QObject(QCoreApplication::instance())
{
    // A palette change from the platform (theme switch) matters only in system mode, where the
    // scheme is read from that palette.
    if (auto* app = qApp)
        app->installEventFilter(this);
}

void Appearance::setMode(AppearanceMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    applyPalette();
    emit changed();
}

ColorScheme Appearance::colorScheme() const
{
    switch (mode_) {
    case AppearanceMode::light:
        return ColorScheme::light;
    case AppearanceMode::dark:
        return ColorScheme::dark;
    case AppearanceMode::system:
        break;
    }
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

void Appearance::restoreFromSettings(const QSettings& settings)
{
    const auto mode = modeFromRawValue(settings.value(QString::fromLatin1(settingsKey)).toString());
    setMode(mode.value_or(AppearanceMode::system));
}

void Appearance::saveToSettings(QSettings& settings) const
{
    settings.setValue(QString::fromLatin1(settingsKey), rawValue(mode_));
}

void Appearance::repaintOnChange(QWidget* widget)
{
    connect(&instance(), &Appearance::changed, widget, qOverload<>(&QWidget::update));
}

QString Appearance::rawValue(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light:
        return QStringLiteral("light");
    case AppearanceMode::dark:
        return QStringLiteral("dark");
    case AppearanceMode::system:
        break;
    }
    return QStringLiteral("system");
}

std::optional<AppearanceMode> Appearance::modeFromRawValue(QStringView raw)
{
    for (auto mode : { AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark }) {
        if (raw == rawValue(mode))
            return mode;
    }
    return std::nullopt;
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp && !applying_
        && mode_ == AppearanceMode::system)
        emit changed();
    return QObject::eventFilter(watched, event);
}

void Appearance::applyPalette()
{
    applying_ = true;
    if (mode_ == AppearanceMode::system) {
        // An empty palette resolves to the platform theme's.
        QGuiApplication::setPalette(QPalette());
    } else {
        const ColorScheme scheme = colorScheme();
        QPalette palette;
        auto set
            = [&](QPalette::ColorRole role, const ColorToken& token) { palette.setColor(role, token.resolve(scheme)); };
        set(QPalette::Window, DesignTokens::appBackground);
        set(QPalette::Base, DesignTokens::appBackground);
        set(QPalette::AlternateBase, DesignTokens::secondaryBackground);
        set(QPalette::Button, DesignTokens::secondaryBackground);
        set(QPalette::WindowText, DesignTokens::textPrimary);
        set(QPalette::Text, DesignTokens::textPrimary);
        set(QPalette::ButtonText, DesignTokens::textPrimary);
        set(QPalette::PlaceholderText, DesignTokens::textTertiary);
        set(QPalette::Highlight, DesignTokens::blue);
        set(QPalette::HighlightedText, DesignTokens::white);
        set(QPalette::Mid, DesignTokens::border);
        set(QPalette::ToolTipBase, DesignTokens::secondaryBackground);
        set(QPalette::ToolTipText, DesignTokens::textPrimary);
        palette.setColor(QPalette::Disabled, QPalette::Text, DesignTokens::textTertiary.resolve(scheme));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, DesignTokens::textTertiary.resolve(scheme));
        QGuiApplication::setPalette(palette);
    }
    applying_ = false;
}

} // namespace zavovoz
