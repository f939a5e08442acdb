#pragma once
// The host of the grid in a project window: creates the grid once, refreshes it right away,
// and afterwards refreshes it whenever the store changed in a way its refresh signature covers
// (the three revisions, the active table and view, the filter editor flag). A switch of table
// or view first resets the grid's transient state; a new search text reveals its first match.
// Updates are coalesced: every store change asks for one, which runs on the next event-loop
// turn, after the store's operation has finished. One per hosted grid; main thread only.

#include <QUuid>
#include <QWidget>
#include <optional>

namespace zavovoz {

class SpreadsheetGridView;
class SpreadsheetStore;

struct GridRepresentableRefreshSignature {
    qint64 dataRevision = 0;
    qint64 viewConfigRevision = 0;
    qint64 navigationRevision = 0;
    QUuid activeSheetID;
    QUuid activeViewID;
    bool isFilterEditorPresented = false;

    // "<sheet UUID>-<view UUID>": the table and view the grid shows.
    QString tableAndViewKey() const;
    friend bool operator==(const GridRepresentableRefreshSignature&, const GridRepresentableRefreshSignature&)
        = default;
};

class SpreadsheetGridRepresentable : public QWidget {
    Q_OBJECT
public:
    // The store must have an open workbook; it outlives the host.
    explicit SpreadsheetGridRepresentable(SpreadsheetStore& store, QWidget* parent = nullptr);
    ~SpreadsheetGridRepresentable() override;

    SpreadsheetGridView& grid() const { return *m_grid; }
    GridRepresentableRefreshSignature refreshSignature() const;
    const std::optional<GridRepresentableRefreshSignature>& lastRefreshSignature() const
    {
        return m_lastRefreshSignature;
    }
    // Brings the grid up to date now (the coalesced update calls it).
    void updateView();
    // Asks for one updateView() on the next event-loop turn.
    void scheduleUpdate();
    bool isUpdateScheduled() const { return m_updateScheduled; }

signals:
    // An updateView() ran.
    void updated();

private:
    // Refreshes the grid on the next turn for what the grid's own signature covers but the
    // host's does not (selection and run states).
    void scheduleGridRefresh();

    SpreadsheetStore& m_store;
    SpreadsheetGridView* m_grid = nullptr;
    // The coordinator's state.
    QString m_searchText;
    std::optional<GridRepresentableRefreshSignature> m_lastRefreshSignature;
    bool m_updateScheduled = false;
    bool m_gridRefreshScheduled = false;
};

} // namespace zavovoz
