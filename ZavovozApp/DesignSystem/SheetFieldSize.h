#pragma once
// The two sizes of single-line inputs: compact (28 high, 8 padding) and regular (32, 12).
// Pure; any thread.

namespace zavovoz {

enum class SheetFieldSize { compact, regular };

struct SheetFieldMetrics {
    int height;
    int leadingPadding;
};

constexpr SheetFieldMetrics sheetFieldMetrics(SheetFieldSize size)
{
    return size == SheetFieldSize::compact ? SheetFieldMetrics { 28, 8 } : SheetFieldMetrics { 32, 12 };
}

} // namespace zavovoz
