#pragma once
// The marching-ants marker around the range last copied from the grid. It shows while the
// clipboard still holds that copy: every animation step checks, and a newer copy (here or in
// another program) removes it. Owned by the grid view; main thread only.

#include "Model/CellRange.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

class QTimer;

namespace zavovoz {

class SpreadsheetSheet;
class SpreadsheetStore;
struct GridRenderSnapshot;

class GridCopiedSelectionMarker : public QObject {
    Q_OBJECT
public:
    // What was copied, where, and the clipboard's state right after the copy.
    struct Marker {
        CellRange range; // actual positions
        QUuid sheetID;
        std::optional<QUuid> viewID;
        qint64 clipboardChangeCount = 0;
        QString copiedText;
        friend bool operator==(const Marker&, const Marker&) = default;
    };

    // The store's clipboard is read at every check; the store must outlive the marker.
    explicit GridCopiedSelectionMarker(SpreadsheetStore& store, QObject* parent = nullptr);

    const std::optional<Marker>& marker() const { return m_marker; }
    double dashPhase() const { return m_dashPhase; }
    bool isAnimating() const { return !m_timer.isNull(); }

    // Marks the store's selection just copied from its active table, and starts the ants.
    void markCopiedSelection();
    // Removes the marker and stops the ants; false when there was no marker. Emits cleared()
    // only when there was one.
    bool clear();
    // The same without the signal, for a grid that resets or goes.
    void reset();
    // Whether the clipboard still holds the marker's copy: the same change count, or the same
    // text after a change that did not replace it.
    bool isCurrent(const Marker& marker) const;
    // The marker's range while it belongs to the sheet's active view, the snapshot shows it
    // and the clipboard still holds its copy; none otherwise.
    std::optional<CellRange> shownRange(const SpreadsheetSheet& sheet, const GridRenderSnapshot& snapshot) const;
    // One step of the ants, or the marker's removal when its copy was replaced.
    void advance();

signals:
    // The marker went: the grid repaints.
    void cleared();
    // The ants moved on around the range (actual positions): the grid repaints around it.
    void advanced(const CellRange& range);

private:
    void stopTimer();

    SpreadsheetStore& m_store;
    std::optional<Marker> m_marker;
    QPointer<QTimer> m_timer;
    double m_dashPhase = 0;
};

} // namespace zavovoz
