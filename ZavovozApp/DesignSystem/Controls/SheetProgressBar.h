#pragma once
// A determinate progress bar: a rounded track 6 points high in the muted surface colour,
// filled from the leading edge in the accent colour by the share done (0 to 1). Read by
// assistive technology as a percentage. Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>
#include <optional>

namespace zavovoz {

class SheetProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 6;

    explicit SheetProgressBar(QWidget* parent = nullptr);

    double share() const { return m_share; }
    // Clamped to 0...1; repaints on a change.
    void setShare(double share);
    // The fill of the done share; the accent colour unless set.
    void setTint(ColorToken tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_share = 0;
    std::optional<ColorToken> m_tint;
};

} // namespace zavovoz
