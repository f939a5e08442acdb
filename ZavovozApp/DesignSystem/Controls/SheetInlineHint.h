#pragma once
// A short hint with its tone's symbol, symbol and text in the tone's colour: info in the
// secondary text colour, warning in coral (the same in light and dark), success in green.
// Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>

namespace zavovoz {

class SafeSymbol;
class SheetLabel;

class SheetInlineHint : public QWidget {
    Q_OBJECT
public:
    enum class Tone { info, warning, success };

    SheetInlineHint(const QString& text, Tone tone, QWidget* parent = nullptr);

    static QString symbolName(Tone tone);
    static ColorToken color(Tone tone);
    SafeSymbol* symbol() const { return m_symbol; }
    SheetLabel* textLabel() const { return m_text; }

private:
    SafeSymbol* m_symbol;
    SheetLabel* m_text;
};

} // namespace zavovoz
