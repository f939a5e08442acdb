#pragma once
// Clicks on the linked-record picker's list as a user's mouse would make them.

#include "Workspace/Pickers/LinkedRecordPickerView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListView>
#include <QString>
#include <QTest>

namespace zavovoz::testing {

// Clicks the row that shows `name`, scrolled into view; a failure when no row does.
inline void clickPickerRow(LinkedRecordPickerView* picker, const QString& name)
{
    QListView* list = picker->listView();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data().toString() == name) {
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            QCoreApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << "no row " << name.toStdString();
}

} // namespace zavovoz::testing
