#pragma once
// Text laid out in a width with a line limit: the lines it shows, the last one cut short by an
// ellipsis when text remains. Main thread (fonts).

#include <QFont>
#include <QString>
#include <QStringList>

namespace zavovoz {

class LineLimitedText {
public:
    LineLimitedText() = delete;

    // At most `maximumLines` lines at `width` (one empty line for an empty text), each as it is
    // drawn: line breaks as spaces, white space trimmed, the last elided.
    static QStringList shownLines(const QString& text, const QFont& font, qreal width, int maximumLines);
};

} // namespace zavovoz
