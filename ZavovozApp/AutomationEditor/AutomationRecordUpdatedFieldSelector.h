#pragma once
// The watched fields of a record-updated trigger as a form field titled "Fields": a box with
// the summary ("All fields", one field's name, "Watching 3 fields") whose click opens a popover
// with a search and a checkable list of "All fields", the table's fields and the chosen fields
// that no longer exist; below the box, chips of the chosen names (or the summary when they do
// not fit). Every row click writes the new selection at once through selectionWritten() and
// leaves the popover open; the selector then shows what it wrote. Disabled, the box cannot be
// opened but the chips still show. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationWatchedFields.h"
#include "DesignSystem/Surfaces/SheetPopover.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace zavovoz {

class SheetInputContainerChrome;
class SheetLabel;
class SheetSelectableListRow;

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
    QList<SheetSelectableListRow*> popoverRows() const { return m_rows; }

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
    SheetSelectableListRow* row(const QString& title, const std::optional<QString>& subtitle, QWidget* leading,
        bool isSelected, const QString& accessibleName);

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
    QList<SheetSelectableListRow*> m_rows;
};

} // namespace zavovoz
