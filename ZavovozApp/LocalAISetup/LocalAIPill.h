#pragma once
// A one-line pill of the Local AI cards: an optional symbol and a text in one colour on a
// rounded fill of radius 6, inset as the caller says; never cut. Not interactive.
// Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/FontToken.h"

#include <QWidget>

namespace zavovoz {

class LocalAIPill : public QWidget {
    Q_OBJECT
public:
    struct Look {
        FontToken font;
        ColorToken color;
        ColorToken fill;
        qreal horizontalInset = 8;
        qreal verticalInset = 2;
        // None when empty; drawn at symbolSize before the text, `spacing` apart.
        QString symbol;
        qreal symbolSize = 10;
        qreal spacing = 4;
    };

    LocalAIPill(const QString& text, const Look& look, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    const Look& look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Look m_look;
};

} // namespace zavovoz
