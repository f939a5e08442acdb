#pragma once
// The write rule of every observed property of the store and its sub-models: an equal value
// is stored silently, a different one is stored and reported, so views hear only of real
// changes. Header-only helper; main thread.

#include <utility>

namespace zavovoz {

// Stores `value` in `field`; true when the value differed (the caller then emits its signal).
template <class T, class U> bool assignIfChanged(T& field, U&& value)
{
    if (field == value) {
        field = std::forward<U>(value);
        return false;
    }
    field = std::forward<U>(value);
    return true;
}

} // namespace zavovoz
