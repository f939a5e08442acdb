#pragma once
// The one walk that turns a name into a key for the assistant: lower case, kept characters in
// order, every run of others one "_", none at either end; and the "_2", "_3" ... that keep
// the keys of one scope apart. The project builder keeps letters and numbers; the project
// digest keeps marks too. Pure; any thread.

#include <QSet>
#include <QString>

namespace zavovoz {

class ZadKeyText {
public:
    ZadKeyText() = delete;

    enum class Kept { lettersAndNumbers, lettersMarksAndNumbers };

    // Empty when nothing is kept.
    static QString collapsed(const QString& text, Kept kept);
    // base, else base "_2", "_3", ...: the first not in usedKeys, which it joins.
    static QString unique(const QString& base, QSet<QString>& usedKeys);
};

} // namespace zavovoz
