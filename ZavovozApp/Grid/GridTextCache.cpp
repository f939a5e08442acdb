#include "Grid/GridTextCache.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <QTransform>

#include <cmath>

namespace zavovoz {

size_t qHash(const GridTextCache::Key& key, size_t seed) noexcept
{
    return qHashMulti(seed, int(key.role), key.text, key.quarterPoints);
}

void GridTextCache::setFonts(const QFont& cell, const QFont& header, const QFont& rowNumber)
{
    if (cell == m_cellFont && header == m_headerFont && rowNumber == m_rowNumberFont)
        return;
    m_cellFont = cell;
    m_headerFont = header;
    m_rowNumberFont = rowNumber;
    clear();
}

void GridTextCache::setChipFonts(const QFont& chip, const QFont& chipItalic, const QFont& badge)
{
    if (chip == m_chipFont && chipItalic == m_chipItalicFont && badge == m_badgeFont)
        return;
    m_chipFont = chip;
    m_chipItalicFont = chipItalic;
    m_badgeFont = badge;
    clear();
}

const QFont& GridTextCache::font(Role role) const
{
    switch (role) {
    case Role::chip:
        return m_chipFont;
    case Role::chipItalic:
        return m_chipItalicFont;
    case Role::badge:
        return m_badgeFont;
    case Role::header:
        return m_headerFont;
    case Role::rowNumber:
        return m_rowNumberFont;
    case Role::cell:
        break;
    }
    return m_cellFont;
}

const QStaticText& GridTextCache::line(Role role, const QString& text, double width)
{
    const Key key { role, text, width > 0 ? int(std::floor(width * 4)) : 0 };
    auto found = m_lines.constFind(key);
    if (found != m_lines.cend())
        return *found;
    if (m_lines.size() >= capacity)
        m_lines.clear();
    const QFont& shownFont = font(role);
    const auto prepared = [&](const QString& shown) {
        QStaticText line(shown);
        line.setTextFormat(Qt::PlainText);
        line.prepare(QTransform(), shownFont);
        return line;
    };
    // The key's width is rounded down to a quarter point; a text that fits the width asked for
    // must not be cut for that.
    // The advance is measured only for a line near the width: the shaped size runs a little
    // below it.
    const double limit = double(key.quarterPoints + 1) / 4;
    QStaticText line = prepared(text);
    if (key.quarterPoints > 0 && line.size().width() > limit - 2 && this->width(role, text) > limit)
        line = prepared(QFontMetricsF(shownFont).elidedText(text, Qt::ElideRight, limit));
    return *m_lines.insert(key, line);
}

const QStaticText& GridTextCache::wrapped(Role role, const QString& text, double width)
{
    const Key key { role, text, width > 0 ? int(std::floor(width * 4)) : 0 };
    auto found = m_wrapped.constFind(key);
    if (found != m_wrapped.cend())
        return *found;
    if (m_wrapped.size() >= capacity)
        m_wrapped.clear();
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    if (key.quarterPoints > 0) {
        // A word longer than the line breaks where it no longer fits, as the words do.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        line.setTextOption(option);
        line.setTextWidth(double(key.quarterPoints) / 4);
    }
    line.prepare(QTransform(), font(role));
    return *m_wrapped.insert(key, line);
}

double GridTextCache::width(Role role, const QString& text)
{
    const Key key { role, text, 0 };
    const auto found = m_widths.constFind(key);
    if (found != m_widths.cend())
        return *found;
    if (m_widths.size() >= capacity)
        m_widths.clear();
    return *m_widths.insert(key, QFontMetricsF(font(role)).horizontalAdvance(text));
}

} // namespace zavovoz
