#include "AutomationChat/ZadChatParts.h"

#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"

#include <QVBoxLayout>

namespace zavovoz::ZadChatParts {

SheetLabel* wrappingText(const QString& text, FontToken font, ColorToken color, QWidget* parent)
{
    auto* label = new SheetLabel(text, font, color, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QWidget* symbolColumn(const QString& name, qreal glyphSize, ColorToken color, int width, int topInset, QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setFixedWidth(width);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, topInset, 0, 0);
    layout->setSpacing(0);
    auto* symbol = new SafeSymbol(name, name, column);
    symbol->setGlyphSize(glyphSize);
    symbol->setColor(color);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return column;
}

} // namespace zavovoz::ZadChatParts
