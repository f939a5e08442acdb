#pragma once
// Drives the value picker as a person does: a click on its button, then a click on each row of
// the given titles in turn (groups and containers open, the last row is chosen).

#include "AutomationEditor/ValuePicker/AutomationValuePickerButton.h"
#include "AutomationEditor/ValuePicker/AutomationValuePickerContentView.h"
#include "DesignSystem/SheetButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>

namespace zavovoz::testing {

inline void clickPickerRows(AutomationValuePickerContentView& picker, const QStringList& titles)
{
    for (const QString& title : titles) {
        AutomationValuePickerRow* row = picker.row(title);
        ASSERT_NE(row, nullptr) << title.toStdString();
        QTest::mouseClick(row, Qt::LeftButton);
        QApplication::processEvents();
    }
}

inline void chooseInPicker(AutomationValuePickerButton& button, const QStringList& titles)
{
    ASSERT_NE(button.button(), nullptr);
    QTest::mouseClick(button.button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.isPresented(); }, 5000));
    AutomationValuePickerContentView* picker = button.picker();
    ASSERT_NE(picker, nullptr);
    clickPickerRows(*picker, titles);
    EXPECT_FALSE(button.isPresented());
}

} // namespace zavovoz::testing
