#pragma once
// The pieces of the tables sidebar: one table's row (its normal face, a kit sidebar row with
// the title and record count, and its rename face, a text field), the floating copy of a
// dragged row, and the popover that offers the two ways to add a table. The row only reports
// what the pointer and keys did; the sidebar decides. Owned by their Qt parents; main thread.

#include <QPointF>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLineEdit;
class QMenu;

namespace zavovoz {

class SheetElidedLabel;
class SheetLabel;
class SheetPopoverOptionRow;
class SheetSidebarButtonRow;
class SheetTextFieldChrome;
class TableSidebarDragPreviewModel;

class TableSidebarRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 28;
    static constexpr int rowHorizontalPadding = 12;
    static constexpr const char* hint = "Double-click to rename. Right-click for table options.";

    // `list` is the widget whose coordinates drag locations are given in.
    TableSidebarRow(const QUuid& tableID, QWidget* list);

    const QUuid& tableID() const { return m_tableID; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    void setRecordCount(const std::optional<qint64>& count);
    void setSelected(bool selected);
    bool isEditing() const { return m_editing; }
    // The rename face appears with the title as its draft, takes the focus on the next turn
    // and selects the whole text on the one after.
    void setEditing(bool editing);
    void setDragSource(bool isSource);

    SheetSidebarButtonRow* button() const { return m_button; }
    QLineEdit* renameField() const { return m_renameField; }
    SheetLabel* countLabel() const { return m_count; }
    // The context menu as it is about to show (the caller owns it).
    QMenu* makeContextMenu(QWidget* parent);

signals:
    void selectRequested();
    void renameRequested();
    void deleteRequested();
    void commitRequested(const QString& draft);
    void cancelRequested();
    void dragChanged(qreal locationY);
    void dragEnded(qreal locationY);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool filterButtonEvent(QEvent* event);
    bool filterRenameEvent(QEvent* event);
    qreal listY(const QPointF& buttonPosition) const;

    QUuid m_tableID;
    QWidget* m_list;
    QString m_title;
    bool m_editing = false;
    SheetSidebarButtonRow* m_button;
    SheetElidedLabel* m_titleLabel;
    SheetLabel* m_count;
    SheetTextFieldChrome* m_renameChrome;
    QLineEdit* m_renameField;
    std::optional<QPointF> m_pressPosition;
    bool m_dragging = false;
    bool m_selectAllOnFocus = false;
};

// The floating row that follows the pointer during a drag; takes no pointer events.
class TableSidebarDragPreview : public QWidget {
    Q_OBJECT
public:
    TableSidebarDragPreview(TableSidebarDragPreviewModel& model, QWidget* list);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    TableSidebarDragPreviewModel& m_model;
};

// "Start from scratch" and "Import CSV/Excel", hanging from the New table row.
class NewTableOptionsPopover : public QWidget {
    Q_OBJECT
public:
    // The narrowest it gets; wider when its entries need it.
    static constexpr int width = 190;

    explicit NewTableOptionsPopover(QWidget* parent);
    // Beside the anchor, at its trailing edge.
    void showBeside(QWidget* anchor);

    SheetPopoverOptionRow* startFromScratchRow() const { return m_scratch; }
    SheetPopoverOptionRow* importRow() const { return m_import; }

signals:
    void startFromScratch();
    void importFile();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SheetPopoverOptionRow* m_scratch;
    SheetPopoverOptionRow* m_import;
};

} // namespace zavovoz
