#pragma once
// The bordered list of formula functions the grid shows under (or over) the caret of its cell
// editor. Rows are 28 points high; the row under the pointer opens by 16 points to show its
// description and takes the highlight. The list never takes the keyboard focus: the editor
// keeps it, and the grid moves the highlight for the Up and Down keys. Reports through the
// handlers its owner sets; owned by the grid's viewport while it shows; main thread only.

#include "Grid/FormulaSuggestions.h"

#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace zavovoz {

// The drawn rows inside the list's scroll area (only the list uses it).
class FormulaSuggestionRowsView : public QWidget {
    Q_OBJECT
public:
    static constexpr double horizontalPadding = 10;

    explicit FormulaSuggestionRowsView(QWidget* parent = nullptr);

    std::function<void(int index)> onHighlight;
    std::function<void(const FormulaSuggestion& suggestion)> onSelect;
    std::function<void()> onContentHeightChange;

    const QList<FormulaSuggestion>& suggestions() const { return m_suggestions; }
    // New rows: the open row closes and everything repaints.
    void setSuggestions(const QList<FormulaSuggestion>& suggestions);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    const std::optional<int>& hoveredIndex() const { return m_hoveredIndex; }
    // A real change repaints and reports the new content height.
    void setHoveredIndex(const std::optional<int>& index);

    // Row i: 28 high from i × 28, or 44 high when hovered; rows after the hovered one start 16
    // lower. Full width.
    QRectF rowRect(int index) const;
    // The rows' height, one description line while a row is open, and 2 for the border.
    double contentHeight() const;
    // The first row whose rectangle holds the point; none outside the rows.
    std::optional<int> rowAt(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<FormulaSuggestion> m_suggestions;
    int m_selectedIndex = 0;
    std::optional<int> m_hoveredIndex;
};

class FormulaSuggestionListView : public QWidget {
    Q_OBJECT
public:
    explicit FormulaSuggestionListView(QWidget* parent = nullptr);

    // The owner sets the same handlers here; they are handed to the rows.
    void setOnHighlight(std::function<void(int index)> handler);
    void setOnSelect(std::function<void(const FormulaSuggestion& suggestion)> handler);

    const QList<FormulaSuggestion>& suggestions() const { return m_rowsView->suggestions(); }
    // Hands the entries to the rows and lays them out again.
    void setSuggestions(const QList<FormulaSuggestion>& suggestions);
    int selectedIndex() const { return m_rowsView->selectedIndex(); }
    // Highlights a row and scrolls it into view when it exists.
    void setSelectedIndex(int index);

    // The rows' frame: the scroll area's content width, the rows' content height.
    void layoutRows();
    FormulaSuggestionRowsView* rowsView() const { return m_rowsView; }
    QScrollArea* scrollView() const { return m_scrollView; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Presses on the border or beside the rows stop here: they never reach the grid under
    // the list, where they would end the edit.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QScrollArea* m_scrollView = nullptr;
    FormulaSuggestionRowsView* m_rowsView = nullptr;
};

} // namespace zavovoz
