#pragma once
// The kit's pill label, 28 points high, its width following its content: an optional symbol,
// a one-line title and an optional trailing symbol. Linked-record chips stay blue whatever
// their flags; neutral ones show active, then hovered, then rest. It does not track the
// pointer: the caller passes hover and active in. Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>
#include <optional>

namespace zavovoz {

class SheetChip : public QWidget {
    Q_OBJECT
public:
    enum class Tone { neutral, linkedRecord };
    struct Look {
        ColorToken fill;
        std::optional<ColorToken> outline;
    };

    // At rest until setActive or setHovered says otherwise.
    SheetChip(const QString& title, const std::optional<QString>& systemImage,
        const std::optional<QString>& trailingSystemImage, Tone tone, QWidget* parent = nullptr);

    void setActive(bool active);
    void setHovered(bool hovered);
    static Look look(Tone tone, bool isActive, bool isHovered);
    Look currentLook() const { return look(m_tone, m_isActive, m_isHovered); }
    // Where the title is drawn: between the paddings and the symbols, cut to one line.
    QRectF titleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal leadingWidth() const;
    qreal trailingWidth() const;

    QString m_title;
    std::optional<QString> m_systemImage;
    bool m_isActive = false;
    bool m_isHovered = false;
    std::optional<QString> m_trailingSystemImage;
    Tone m_tone;
};

} // namespace zavovoz
