#pragma once
// The editable state of the select field setup: the column and header, single or multiple
// select, and the options in display order. A value; copy freely, any thread.

#include "Model/SelectOption.h"

#include <QList>
#include <QString>

namespace zavovoz {

struct SelectFieldSetup {
    qint64 column = 1; // 1-based
    QString fieldName;
    bool allowsMultiple = false;
    QList<SelectOption> options;

    friend bool operator==(const SelectFieldSetup&, const SelectFieldSetup&) = default;
};

} // namespace zavovoz
