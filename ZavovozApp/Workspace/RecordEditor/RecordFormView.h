#pragma once
// The record form shared by the record editor and the kanban record sheet: a 460 × 560 sheet
// with "New record" or "Edit record", "Cancel" (Escape) and "Save" (Return, only while it may
// save), and one row per field. It keeps the texts as loaded and the drafts; nothing reaches
// the project before Save, which hands the subclass only what the save should write. Owned by
// its presenter; main thread.

#include "Store/Views/RecordFormValues.h"
#include "Store/Views/RecordViewField.h"
#include "Workspace/RecordEditor/RecordFieldEditor.h"
#include "Workspace/RecordEditor/RecordFormRules.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetLabel;
class SpreadsheetStore;

class RecordFormView : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 460;
    static constexpr int formHeight = 560;

    const QList<RecordViewField>& fields() const { return m_fields; }
    const RecordFormRules::Drafts& draftValues() const { return m_drafts; }
    const RecordFormRules::LinkDrafts& linkDrafts() const { return m_linkDrafts; }
    // The open linked-record picker; null when none is open.
    QWidget* linkPicker() const { return m_linkPicker; }
    // Opens the linked-record picker of a link field's row below `anchor`.
    void openLinkPicker(const QUuid& fieldID, QWidget* anchor);
    const QList<RecordFieldEditor*>& rows() const { return m_rows; }
    RecordFieldEditor* row(const QUuid& fieldID) const;
    SheetButton* saveButton() const { return m_save; }
    SheetButton* cancelButton() const { return m_cancel; }
    QString title() const;
    bool canSave() const;

    // Escape and Return as the buttons; the subclass's save when allowed.
    void cancel();
    void save();

protected:
    RecordFormView(RecordFormPurpose purpose, RecordFormBooleans booleans, std::function<void()> dismiss,
        QWidget* parent = nullptr);

    // The rows; drafts and initial texts become the fields' values. Linked-record fields are
    // shown but not edited (their texts are display names) unless link picking was allowed.
    void load(QList<RecordViewField> fields);
    // Before load: linked-record fields are chosen with the linked-record picker from the
    // store's records, starting from the links of `recordID` (none for a record to be made).
    void allowLinkPicking(SpreadsheetStore& store, const std::optional<QUuid>& recordID);
    // Writes the values; true when the form should close.
    virtual bool write(const RecordFormValues& values) = 0;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDraft(const QUuid& fieldID, const QString& text);
    void setLinkDraft(const QUuid& fieldID, const QList<QUuid>& ids);
    // The names of the chosen records, for the row.
    QStringList linkedNames(const RecordViewField& field, const QList<QUuid>& ids) const;

    RecordFormPurpose m_purpose;
    RecordFormBooleans m_booleans;
    std::function<void()> m_dismiss;
    QList<RecordViewField> m_fields;
    RecordFormRules::Drafts m_drafts;
    RecordFormRules::Drafts m_initial;
    QPointer<SpreadsheetStore> m_linkStore;
    std::optional<QUuid> m_linkRecordID;
    RecordFormRules::LinkDrafts m_linkDrafts;
    RecordFormRules::LinkDrafts m_linkInitial;
    QPointer<QWidget> m_linkPicker;
    QList<RecordFieldEditor*> m_rows;
    SheetLabel* m_title;
    SheetButton* m_cancel;
    SheetButton* m_save;
    QVBoxLayout* m_rowsLayout;
};

} // namespace zavovoz
