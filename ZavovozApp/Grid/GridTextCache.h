#pragma once
// Prepared texts of the grid's cells, headers and row numbers: one line cut with "..." to the
// width it is drawn in, or (header titles) wrapped into that width. Shaping a text is most of the cost of a paint, and
// a grid repaints the same texts again and again (selection, hover, focus, the spinner), so each (role, text, width) is
// shaped once. Bounded: when full it starts over. Owned by the grid view; main thread only (fonts).

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

namespace zavovoz {

class GridTextCache {
public:
    // Chips are 12 points medium (italic for unnamed records), badges 11 points semibold.
    enum class Role { cell, header, rowNumber, chip, chipItalic, badge };
    static constexpr qsizetype capacity = 2048;

    // The fonts of the roles for this paint; a change of any of them empties the cache.
    void setFonts(const QFont& cell, const QFont& header, const QFont& rowNumber);
    void setChipFonts(const QFont& chip, const QFont& chipItalic, const QFont& badge);
    // The text as one line in the role's font, ending in "..." when wider than `width`
    // (a width of 0 or less never cuts).
    const QStaticText& line(Role role, const QString& text, double width);
    // The text wrapped at words into `width` in the role's font, uncut: drawn clipped to one
    // line's height, it shows the words of its first line that fit.
    const QStaticText& wrapped(Role role, const QString& text, double width);
    // The text's advance in the role's font, as line() measures it before cutting.
    double width(Role role, const QString& text);

    qsizetype size() const { return m_lines.size(); }
    void clear()
    {
        m_lines.clear();
        m_wrapped.clear();
        m_widths.clear();
    }

private:
    struct Key {
        Role role = Role::cell;
        QString text;
        int quarterPoints = 0; // the width in quarter points
        friend bool operator==(const Key&, const Key&) = default;
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept;

    const QFont& font(Role role) const;

    QFont m_cellFont;
    QFont m_headerFont;
    QFont m_rowNumberFont;
    QFont m_chipFont;
    QFont m_chipItalicFont;
    QFont m_badgeFont;
    QHash<Key, QStaticText> m_lines;
    QHash<Key, QStaticText> m_wrapped;
    QHash<Key, double> m_widths; // keyed with a width of 0
};

} // namespace zavovoz
