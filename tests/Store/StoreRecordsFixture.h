#pragma once
// The Tasks project of ViewsFixture, open from its file, with the automation passes the store
// schedules recorded, and helpers for select columns and record cells.

#include "AutomationPassRecorder.h"
#include "ViewsFixture.h"

#include "Model/SelectCellText.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Views/StoreRecords.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {

class StoreRecordsFixture : public ViewsFixture {
protected:
    using Pass = AutomationPass;

    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .automations([this](StoreContext&) { return std::make_unique<AutomationPassRecorder>(passes); })
                    .build();
        open(tasksTable());
    }

    StoreRecords& records() { return store->records(); }

    // The texts of rows 2 to `lastRow` of the column, "" for no cell.
    static QStringList columnTexts(const SpreadsheetSheet& sheet, qint64 column, qint64 lastRow)
    {
        QStringList texts;
        for (qint64 row = 2; row <= lastRow; ++row)
            texts.append(sheet.rawValue(row, column));
        return texts;
    }

    // Writes the texts into rows 2, 3, ... of the column through typed edits, then forgets the
    // undo steps and automation passes they made.
    void typeColumn(qint64 column, const QStringList& texts)
    {
        for (qsizetype i = 0; i < texts.size(); ++i)
            store->editing().setCellValue(texts.at(i), ViewCell(i + 2, column));
        storeContext(*store).clearUndoHistory();
        passes.clear();
    }

    void undoLast()
    {
        ASSERT_FALSE(store->undoStack().isEmpty());
        const SheetCommand last = store->undoStack().last();
        ASSERT_TRUE(storeAreas(*store).undoHistory().undo(last));
    }

    // The option of the column with this label (which must exist).
    SelectOption optionLabelled(qint64 column, const QString& label) const
    {
        const QList<SelectOption> options = SelectCellText::storedOptions(table(), column);
        for (const SelectOption& option : options) {
            if (option.label == label)
                return option;
        }
        ADD_FAILURE() << "no option " << label.toStdString();
        return {};
    }

    QList<Pass> passes;
};

} // namespace zavovoz::testing
