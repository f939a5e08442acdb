#pragma once
// The "Hide fields" popover: one row per field of the active table in the view's column
// order, each showing whether the active view hides it and toggling that on a click, and
// "Show all" while the view hides any. Reads the store on every change and writes only
// through its view operations. FieldVisibilityRow is one field's row. Owned by the popover
// that shows it; the store outlives it; main thread.

#include "DesignSystem/HoverButton.h"
#include "Workspace/ViewBar/ViewBarPopover.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace zavovoz {

class ColumnTypeLabel;
class SafeSymbol;
class SheetButton;
class SheetLabel;
class SpreadsheetStore;

class FieldVisibilityRow : public HoverButton {
    Q_OBJECT
public:
    FieldVisibilityRow(SpreadsheetStore& store, qint64 column, QWidget* parent = nullptr);

    qint64 column() const { return m_column; }
    bool isHiddenField() const { return m_hidden; }
    QString stateWord() const;
    // Re-reads the field's title, type and state.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    SpreadsheetStore& m_store;
    qint64 m_column;
    bool m_hidden = false;
    SafeSymbol* m_eye;
    ColumnTypeLabel* m_label;
    SheetLabel* m_state;
};

class FieldVisibilityPopover : public ViewBarPopover {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 320;

    explicit FieldVisibilityPopover(SpreadsheetStore& store, QWidget* parent = nullptr);

    const QList<FieldVisibilityRow*>& rows() const { return m_rows; }
    // Present only while the active view hides a field.
    SheetButton* showAllButton() const { return m_showAll; }
    void refresh();

private:
    void showAll();

    SpreadsheetStore& m_store;
    SheetButton* m_showAll;
    QVBoxLayout* m_list;
    QList<FieldVisibilityRow*> m_rows;
    QList<qint64> m_columns;
};

} // namespace zavovoz
