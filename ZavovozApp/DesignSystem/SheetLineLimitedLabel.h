#pragma once
// A wrapping text label in a kit font and colour that shows at most a given number of lines,
// the last cut short by an ellipsis; it is never squeezed below one line, and its lines stand
// from its top, each aligned as asked. Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/FontToken.h"

#include <QStringList>
#include <QWidget>

namespace zavovoz {

class SheetLineLimitedLabel : public QWidget {
    Q_OBJECT
public:
    SheetLineLimitedLabel(FontToken font, ColorToken color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int lineLimit() const { return m_lineLimit; }
    void setLineLimit(int lines);
    void setAlignment(Qt::Alignment alignment);
    // The lines drawn at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ColorToken m_color;
    int m_lineLimit = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace zavovoz
