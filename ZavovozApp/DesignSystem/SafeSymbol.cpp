#include "DesignSystem/SafeSymbol.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SymbolTable.h"

#include <QPainter>

namespace zavovoz {

SafeSymbol::SafeSymbol(QString primary, QString fallback, QWidget* parent)
    : QWidget(parent)
    , primary_(std::move(primary))
    , fallback_(std::move(fallback))
    , color_(DesignTokens::textSecondary)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Appearance::repaintOnChange(this);
}

void SafeSymbol::setSymbols(QString primary, QString fallback)
{
    primary_ = std::move(primary);
    fallback_ = std::move(fallback);
    update();
}

QString SafeSymbol::resolvedName() const { return SymbolTable::resolve(primary_, fallback_); }

void SafeSymbol::setColor(ColorToken color)
{
    color_ = color;
    update();
}

void SafeSymbol::setGlyphSize(qreal size)
{
    glyphSize_ = size;
    updateGeometry();
    update();
}

QSize SafeSymbol::sizeHint() const
{
    const int side = qCeil(glyphSize_ * 1.25);
    return { side, side };
}

void SafeSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SymbolTable::paint(painter, rect(), resolvedName(), color_.resolved(), glyphSize_);
}

} // namespace zavovoz
