#pragma once
// How equals and notEquals test a text-like field: views match a substring, automation
// conditions the whole text.

namespace zavovoz {

enum class TextEquality { wholeText, substring };

} // namespace zavovoz
