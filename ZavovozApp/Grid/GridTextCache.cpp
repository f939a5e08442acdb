#include "Grid/GridTextCache.h"

#include <QFontMetricsF>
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
    m_lines.clear();
}

const QFont& GridTextCache::font(Role role) const
{
    switch (role) {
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
    QStaticText line = prepared(text);
    if (key.quarterPoints > 0 && line.size().width() > double(key.quarterPoints) / 4)
        line = prepared(QFontMetricsF(shownFont).elidedText(text, Qt::ElideRight, double(key.quarterPoints) / 4));
    return *m_lines.insert(key, line);
}

} // namespace zavovoz
