#pragma once
// The clean-ups a workbook copy goes through before it is written whole: select columns in
// their canonical form (cleaned options, one label per chosen option, the options of the
// column reduced to its select options) and link lists without the mirrored entries of link
// fields that have an inverse field. Pure functions on values the caller owns; any thread.

#include "Model/SelectOption.h"
#include "Model/Workbook.h"
#include "Model/WorkbookRecordLink.h"

#include <QList>

namespace zavovoz {

class WorkbookSavePreparation {
public:
    WorkbookSavePreparation() = delete;

    // Every single- and multiple-select column of every table: each record cell holds
    // SelectCellText::normalizedSelectText of its text (labels without an option add one); a
    // cell naming nothing is removed; the column keeps only its select options, and a column
    // that had no options and gains none still has none.
    static void normalizeSelectColumns(Workbook& workbook);

    // Of two lists that hold one link from both ends (through a link field and its inverse
    // field), the one met first keeps it; lists left without targets are dropped.
    static QList<WorkbookRecordLink> canonicalRecordLinks(
        const QList<WorkbookRecordLink>& links, const Workbook& workbook);
};

} // namespace zavovoz
