#pragma once
// Whether the kit chrome around a text input holds the keyboard focus yet still draws its
// plain 1-point border, as the screens that draw a field as never focused want. Main thread.

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetFieldChrome.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace zavovoz::testing {

inline ::testing::AssertionResult keepsPlainBorderWhileFocused(const QWidget* input)
{
    const auto* chrome = input ? qobject_cast<const SheetFieldChrome*>(input->parentWidget()) : nullptr;
    if (!chrome)
        return ::testing::AssertionFailure() << "no kit chrome around the input";
    if (!chrome->isFocused())
        return ::testing::AssertionFailure() << "the chrome does not hold the focus";
    if (chrome->focusBorder() != SheetFieldChrome::FocusBorder::ignored
        || chrome->currentBorderColor() != DesignTokens::border.resolved() || chrome->currentBorderWidth() != 1.0)
        return ::testing::AssertionFailure() << "the border is " << chrome->currentBorderColor().name().toStdString()
                                             << " at " << chrome->currentBorderWidth();
    return ::testing::AssertionSuccess();
}

} // namespace zavovoz::testing
