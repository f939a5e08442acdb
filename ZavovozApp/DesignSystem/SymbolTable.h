#pragma once
// The one table of symbols: each symbol name the screens use maps to a glyph of the Material
// Design icon font, and a name counts as available only when the table has it and the
// installed font draws it. Resolution falls back as the symbol views ask, ending with
// "questionmark.square"; painting never leaves an empty icon. Main thread (fonts).

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class QPainter;

namespace zavovoz {

class SymbolTable {
public:
    // The last step of every fallback chain.
    static constexpr const char16_t* questionMark = u"questionmark.square";
    static constexpr const char* iconFontFamily = "Material Icons";

    // The glyph the table gives a name, whether or not the font has it.
    static std::optional<char32_t> codepoint(QStringView name);
    // True when the table has the name and the icon font draws its glyph.
    static bool hasSymbol(QStringView name);
    // primary when available, else fallback when available, else "questionmark.square".
    static QString resolve(QStringView primary, QStringView fallback);
    // Every name in the table, in table order.
    static QStringList names();

    // The icon font at a glyph box of pixelSize.
    static QFont iconFont(qreal pixelSize);
    // Draws a name's glyph centred in rect at pixelSize; a name without a glyph draws the
    // question mark, and without the icon font a painted question-mark square.
    static void paint(QPainter& painter, const QRectF& rect, QStringView name, const QColor& color, qreal pixelSize);
};

} // namespace zavovoz
