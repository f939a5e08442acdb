#pragma once
// One step of the type scale: a size in points (one point is one device-independent pixel)
// and a weight, in Inter with the system sans-serif behind it. A constant value; font()
// needs the application object.

#include <QFont>

namespace zavovoz {

struct FontToken {
    qreal size = 13;
    QFont::Weight weight = QFont::Normal;

    QFont font() const;
    // The family list every kit font uses, Inter first.
    static QStringList families();

    friend constexpr bool operator==(const FontToken&, const FontToken&) = default;
};

} // namespace zavovoz
