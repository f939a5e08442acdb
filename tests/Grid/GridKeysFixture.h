#pragma once
// The shown grid on a store whose clipboard the test holds, with a window undo manager, and
// confirmation alerts answered by the test: for the key, clipboard and context-menu tests.

#include "GridPointerFixture.h"

#include "CellRuns/CheckURLPerformer.h"
#include "Grid/GridConfirmationPresenter.h"
#include "Store/CellRuns/StoreCellRuns.h"
#include "Store/Core/StoreServices.h"
#include "Store/Services/Clipboard.h"
#include "Store/Undo/UndoManager.h"
#include "TestSupport/StoreContextAccess.h"

#include <QTest>
#include <QTimer>
#include <memory>

namespace zavovoz::testing {

// Holds what the grid writes; another program's copy is `copyElsewhere`.
class FakeClipboard final : public Clipboard {
public:
    bool refuses = false;
    std::optional<QString> text;
    std::optional<QString> markup;
    quint64 changes = 0;

    bool setContents(const QString& plainText, const QString& html) override
    {
        if (refuses)
            return false;
        text = plainText;
        markup = html.isEmpty() ? std::nullopt : std::optional(html);
        ++changes;
        return true;
    }
    std::optional<QString> plainText() const override { return text; }
    std::optional<QString> html() const override { return markup; }
    quint64 changeCount() const override { return changes; }

    void copyElsewhere(const QString& plainText, const std::optional<QString>& html = std::nullopt)
    {
        text = plainText;
        markup = html;
        ++changes;
    }
};

// Answers every alert with `answer` and keeps what it was asked.
class RecordingPresenter final : public GridConfirmationPresenter {
public:
    bool answer = true;
    QList<GridConfirmation> asked;
    bool confirm(const GridConfirmation& confirmation, QWidget*) override
    {
        asked.append(confirmation);
        return answer;
    }
};

// URL checks that never leave the machine: a check stays out until its run is cancelled.
class UnansweredCheckURLPerformer final : public CheckURLPerforming {
public:
    void check(
        const QUrl&, const CancellationToken& cancellation, std::function<void(const CheckURLOutcome&)> done) override
    {
        cancellation.onCancel([done = std::move(done)] {
            QTimer::singleShot(0, [done] { done(CheckURLOutcome::failedWith(QStringLiteral("Cancelled"))); });
        });
    }
};

class GridKeysFixture : public GridPointerFixture {
protected:
    void SetUp() override
    {
        GridPointerFixture::SetUp();
        StoreServices services;
        services.clipboard = clipboard;
        services.makeCellRunServices = [](StoreContext& context) {
            return std::make_unique<StoreCellRuns>(
                context, StoreCellRuns::Overrides { std::make_shared<UnansweredCheckURLPerformer>(), {} });
        };
        store = std::make_unique<SpreadsheetStore>(*repository, false, identity, services);
        store->setNativeUndoManager(&undoManager);
    }

    // The project of `records` records shown, with the test's alert presenter.
    void show(qint64 records)
    {
        showProject(records);
        grid().setConfirmationPresenter(presenter);
        grid().setFocus();
    }
    void key(int keyCode, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&grid(), Qt::Key(keyCode), modifiers);
        settle();
    }
    // Selects the actual range with `from` as the selected cell.
    void select(const CellAddress& from, const CellAddress& to)
    {
        storeContext(*store).setSelectedCell(ViewCell(from));
        storeContext(*store).setSelectedRange(CellRange::asWritten(from, to));
    }
    void select(const CellAddress& cell) { select(cell, cell); }
    // The last row the grid shows: its display rows (the records and one more) after the
    // header row.
    qint64 lastRow() { return grid().renderSnapshot().displayRowCount + 1; }
    CellRange selectedRange() const
    {
        const CellRange range = store->selectedRange();
        return CellRange(range.start, range.end);
    }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    UndoManager undoManager;
};

} // namespace zavovoz::testing
