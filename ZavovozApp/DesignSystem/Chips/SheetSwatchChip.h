#pragma once
// A chip tinted with a colour of its own (select values): a 12-point swatch, the title on one
// line and an optional trailing symbol, on the colour at 72 % with a border at 72 %.
// Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>
#include <optional>

namespace zavovoz {

class SheetSwatchChip : public QWidget {
    Q_OBJECT
public:
    SheetSwatchChip(const QString& title, ColorToken swatch, const std::optional<QString>& trailingSystemImage,
        QWidget* parent = nullptr);

    ColorToken swatch() const { return m_swatch; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal trailingWidth() const;

    QString m_title;
    ColorToken m_swatch;
    std::optional<QString> m_trailingSystemImage;
};

} // namespace zavovoz
