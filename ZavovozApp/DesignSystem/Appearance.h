#pragma once
// The appearance the kit draws in: a setting (system, light or dark) and the colour scheme it
// resolves to. Qt 6.4 has no colour-scheme hint, so "system" reads the lightness of the
// platform palette. One instance per process, main thread only; kit widgets repaint on
// changed().

#include <QObject>
#include <QString>
#include <QStringView>
#include <optional>

class QSettings;
class QWidget;

namespace zavovoz {

enum class AppearanceMode { system, light, dark };
enum class ColorScheme { light, dark };

class Appearance : public QObject {
    Q_OBJECT
public:
    // The settings key that holds the raw value of the mode.
    static constexpr const char* settingsKey = "ZavovozAppearance";

    // Created on first use; needs the application object.
    static Appearance& instance();

    AppearanceMode mode() const { return mode_; }
    // Applies a mode: the application palette follows it, so plain Qt widgets match the kit.
    void setMode(AppearanceMode mode);
    ColorScheme colorScheme() const;
    bool isDark() const { return colorScheme() == ColorScheme::dark; }

    // Reads the saved mode (system when absent or unknown) and applies it.
    void restoreFromSettings(const QSettings& settings);
    void saveToSettings(QSettings& settings) const;

    // Repaints widget whenever the appearance changes, for as long as it lives.
    static void repaintOnChange(QWidget* widget);

    static QString rawValue(AppearanceMode mode);
    static std::optional<AppearanceMode> modeFromRawValue(QStringView raw);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance();
    void applyPalette();

    AppearanceMode mode_ = AppearanceMode::system;
    bool applying_ = false;
};

} // namespace zavovoz
