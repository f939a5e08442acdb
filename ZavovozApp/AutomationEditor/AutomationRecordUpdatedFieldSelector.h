#pragma once
// The watched fields of a record-updated trigger as a form field titled "Fields": a box with
// the summary ("All fields", one field's name, "Watching 3 fields") whose click opens a popover
// with a search and a checkable list of "All fields", the table's fields and the chosen fields
// that no longer exist; below the box, chips of the chosen names (or the summary when they do
// not fit). Every row click writes the new selection at once through selectionWritten() and
// leaves the popover open; the selector then shows what it wrote. Disabled, the box cannot be
// opened but the chips still show. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationWatchedFields.h"
#include "DesignSystem/HoverButton.h"
#include "DesignSystem/Surfaces/SheetPopover.h"

#include <QPointer>
#include <QWidget>

class QLayout;
class QLineEdit;
class QVBoxLayout;

namespace zavovoz {

class SafeSymbol;
class SheetElidedLabel;
class SheetInputContainerChrome;
class SheetLabel;

// One row of the selector's popover list: a leading view, a spacer of at least 8 and the check
// symbol, padded 8 left and right on a rounded rectangle that takes the hover fill while the
// pointer is over it and is clear otherwise. Its accessible description is "Selected" or "Not
// selected". Owned by its Qt parent; main thread.
class AutomationRecordUpdatedFieldSelectorRow : public HoverButton {
    Q_OBJECT
public:
    // A field of the table: its type symbol and name.
    AutomationRecordUpdatedFieldSelectorRow(
        const LinkedRecordFieldOption& field, bool isSelected, QWidget* parent = nullptr);
    // "All fields" or a missing field: a symbol in a box 18 wide, then the title over the
    // subtitle when there is one.
    AutomationRecordUpdatedFieldSelectorRow(const QString& title, const std::optional<QString>& subtitle,
        const QString& systemImage, bool isSelected, QWidget* parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    // The field's type label, or the symbol in its box.
    QWidget* leadingView() const { return m_leading; }
    // Null on a field row.
    SheetElidedLabel* titleLabel() const { return m_title; }
    // Null unless the row has a subtitle.
    SheetElidedLabel* subtitleLabel() const { return m_subtitle; }
    SafeSymbol* checkSymbol() const { return m_check; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    AutomationRecordUpdatedFieldSelectorRow(bool isSelected, const QString& accessibleName, QWidget* parent);
    // Lays out the leading view, then the texts when given, then the spacer and the check.
    void addContent(QWidget* leading, QLayout* texts);

    const bool m_isSelected;
    QWidget* m_leading = nullptr;
    SheetElidedLabel* m_title = nullptr;
    SheetElidedLabel* m_subtitle = nullptr;
    SafeSymbol* m_check = nullptr;
};

class AutomationRecordUpdatedFieldSelector : public QWidget {
    Q_OBJECT
public:
    AutomationRecordUpdatedFieldSelector(const WatchedFieldIDs& selection,
        const QList<LinkedRecordFieldOption>& fieldOptions, bool isDisabled, QWidget* parent = nullptr);

    const WatchedFieldIDs& selection() const { return m_selection; }
    void setSelection(const WatchedFieldIDs& selection);
    QString summary() const;

    SheetInputContainerChrome* control() const { return m_control; }
    SheetLabel* summaryLabel() const { return m_summary; }
    // The chips' titles as shown; empty while no preview shows.
    QStringList previewTitles() const;
    bool previewShowsChips() const;
    // Open or close the popover, as a click on the box does (nothing while disabled).
    void togglePopover();
    SheetPopover* popover() const { return m_popover; }
    QLineEdit* searchField() const { return m_search; }
    // The popover's rows in order: "All fields", the matching fields, the missing ones.
    QList<AutomationRecordUpdatedFieldSelectorRow*> popoverRows() const { return m_rows; }

signals:
    void selectionWritten(const zavovoz::WatchedFieldIDs& selection);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void write(const WatchedFieldIDs& selection);
    void refresh();
    void fitPreview();
    void buildRows();
    void addRow(AutomationRecordUpdatedFieldSelectorRow* row);

    WatchedFieldIDs m_selection;
    const QList<LinkedRecordFieldOption> m_fields;
    const bool m_isDisabled;
    QString m_searchText;
    SheetInputContainerChrome* m_control;
    SheetLabel* m_summary;
    QWidget* m_chips;
    SheetLabel* m_previewSummary;
    QPointer<SheetPopover> m_popover;
    QLineEdit* m_search = nullptr;
    QVBoxLayout* m_rowStack = nullptr;
    QList<AutomationRecordUpdatedFieldSelectorRow*> m_rows;
};

} // namespace zavovoz
