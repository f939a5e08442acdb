#pragma once
// The linked-record picker: "Link <table>", a search field, the chosen records as removable
// chips and the target table's records as a list whose rows toggle a record. Every change is
// handed at once to the source's write (a grid cell writes it to the project; a record form
// keeps it as its draft). In a field that takes one record, choosing one closes the picker.
// The candidates are read once when the picker opens. For a large table they are read and a
// keystroke's search runs on a worker thread (an answer is dropped when a newer keystroke
// came), so neither opening nor typing waits for the table. Owned by the popover that hosts
// it; main thread only.

#include "Model/LinkedRecordCandidate.h"
#include "Store/Context/TableCell.h"
#include "Workspace/Pickers/LinkedRecordCandidateFilter.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class QHBoxLayout;
class QLineEdit;
class QListView;
class QScrollArea;

namespace zavovoz {

class LinkedRecordCandidateListModel;
class SheetLabel;
class SpreadsheetStore;

class LinkedRecordPickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 380;
    static constexpr int listHeight = 260;
    // Below this many candidates a search runs at once, on the main thread.
    static constexpr qsizetype backgroundSearchThreshold = 5000;

    struct Source {
        QString targetTableName; // "records" when the target is gone
        QList<LinkedRecordCandidate> candidates;
        // When set, the candidates are read by this instead, on a worker thread; it must hold
        // only copies.
        std::function<QList<LinkedRecordCandidate>()> loadCandidates;
        QList<QUuid> selectedIDs;
        bool allowsMultiple = true;
        std::function<void(const QList<QUuid>&)> write;
    };
    // The link cell of the active table: its candidates and links, written through the store's
    // setLinkedRecords.
    static Source cellSource(SpreadsheetStore& store, const TableCell& cell);

    LinkedRecordPickerView(Source source, std::function<void()> onClose, QWidget* parent = nullptr);
    ~LinkedRecordPickerView() override;

    const QList<QUuid>& selectedIDs() const { return m_selectedIDs; }
    QString title() const;
    // The ids the list shows now, in candidate order.
    QList<QUuid> shownCandidateIDs() const;
    // The chips' titles, in selection order.
    QStringList chipTitles() const;
    // The candidates are still being read, or a search is under way on the worker thread.
    bool isSearching() const { return m_isLoading || m_searchGeneration != m_shownGeneration; }
    bool showsNoRecords() const;

    QLineEdit* searchField() const { return m_searchField; }
    QListView* listView() const { return m_list; }
    // Whether the pointer is over the list's row, and how far its hover has eased in: 0 at
    // rest, 1 hovered.
    bool isRowHovered(int row) const;
    qreal rowHoverProgress(int row) const;
    // The chip button of a selected record; null when it has none.
    QWidget* chip(const QUuid& id) const;

    // A row's action: removes a selected record, else adds it (alone in a single-record field,
    // which then closes).
    void toggle(const QUuid& id);
    void remove(const QUuid& id);

signals:
    // The list shows the answer of the latest search.
    void searchFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildChipsSection();
    void buildList();
    // Reads the candidates off the main thread and searches them once they are in.
    void startLoading(std::function<QList<LinkedRecordCandidate>()> load);
    void candidatesLoaded(std::shared_ptr<const LinkedRecordCandidateFilter> filter);
    void search(const QString& text);
    void showMatches(quint64 generation, const QList<qsizetype>& positions);
    void rebuildChips();
    void writeSelection();

    std::shared_ptr<const LinkedRecordCandidateFilter> m_filter;
    QString m_targetTableName;
    QList<QUuid> m_selectedIDs;
    bool m_allowsMultiple;
    std::function<void(const QList<QUuid>&)> m_write;
    std::function<void()> m_onClose;
    bool m_isLoading = false;
    quint64 m_searchGeneration = 0;
    quint64 m_shownGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_searchCancelled;

    SheetLabel* m_title;
    QLineEdit* m_searchField;
    QWidget* m_chipsSection;
    QHBoxLayout* m_chipsLayout;
    QList<QPair<QUuid, QWidget*>> m_chips;
    LinkedRecordCandidateListModel* m_model;
    QListView* m_list;
    SheetLabel* m_noRecords;
};

} // namespace zavovoz
