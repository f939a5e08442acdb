#pragma once
// A project whose "Tasks" table holds a field of every type and a few records, linked to the
// records of a "People" table: select options with and without colours, formulas with results
// and errors, attachments, linked records and a button. For the drawing tests and grabs.

#include "Model/Workbook.h"

namespace zavovoz::testing {

class GridFieldTypesProject {
public:
    // The Tasks columns, in order.
    enum Field {
        name = 1,
        amount,
        due,
        email,
        site,
        done,
        stage,
        tags,
        total,
        owner,
        ownerEmail,
        notify,
        files,
        created,
        updated,
        notes
    };
    static constexpr int fieldCount = 16;
    static constexpr qint64 recordCount = 6;

    // People first, then Tasks, which is active.
    static Workbook workbook();
};

} // namespace zavovoz::testing
