#pragma once
// Placeholder lists for statements whose length follows their input ("?, ?, ?" and row
// groups joined with ", "), and the cutting of inputs into chunks that keep a statement within
// the bound-value limit. Only the program's own constant groups go into SQL text.
// Pure functions, any thread.

#include <QList>
#include <QString>

#include <algorithm>

namespace zavovoz {

class SqlPlaceholders {
public:
    SqlPlaceholders() = delete;

    // No statement binds more than this many values.
    static constexpr qsizetype maximumBoundValues = 900;

    // "?, ?, ?" with `count` marks.
    static QString list(qsizetype count);
    // `group` repeated `count` times, joined with `separator`.
    static QString repeated(const QString& group, qsizetype count, const QString& separator = QStringLiteral(", "));

    // The items cut into consecutive chunks of at most `size` items, in order.
    template <class T> static QList<QList<T>> chunks(const QList<T>& items, qsizetype size)
    {
        QList<QList<T>> result;
        for (qsizetype start = 0; start < items.size(); start += size)
            result.append(items.mid(start, std::min(size, items.size() - start)));
        return result;
    }
};

} // namespace zavovoz
