#pragma once
// The editable description of one select field that the field setup sheet shows and hands
// back: its 1-based column, name, single or multiple choice, and options in order.
// A value; copy freely, any thread.

#include "Model/SelectOption.h"

#include <QList>
#include <QString>

namespace zavovoz {

struct SelectFieldSetup {
    qint64 column = 1;
    QString fieldName;
    bool allowsMultiple = false;
    QList<SelectOption> options;

    friend bool operator==(const SelectFieldSetup&, const SelectFieldSetup&) = default;
};

} // namespace zavovoz
