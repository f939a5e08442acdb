#pragma once
// The one walk that turns a name into a key for the assistant: lower case, kept characters in
// order, every run of others one "_", none at either end. The project builder keeps letters
// and numbers; the project digest keeps marks too. Pure; any thread.

#include <QString>

namespace zavovoz {

class ZadKeyText {
public:
    ZadKeyText() = delete;

    enum class Kept { lettersAndNumbers, lettersMarksAndNumbers };

    // Empty when nothing is kept.
    static QString collapsed(const QString& text, Kept kept);
};

} // namespace zavovoz
