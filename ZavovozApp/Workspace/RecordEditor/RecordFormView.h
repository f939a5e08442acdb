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
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetLabel;

class RecordFormView : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 460;
    static constexpr int formHeight = 560;

    const QList<RecordViewField>& fields() const { return m_fields; }
    const RecordFormRules::Drafts& draftValues() const { return m_drafts; }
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
    // shown but not edited: their texts are display names.
    void load(QList<RecordViewField> fields);
    // Writes the values; true when the form should close.
    virtual bool write(const RecordFormValues& values) = 0;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDraft(const QUuid& fieldID, const QString& text);

    RecordFormPurpose m_purpose;
    RecordFormBooleans m_booleans;
    std::function<void()> m_dismiss;
    QList<RecordViewField> m_fields;
    RecordFormRules::Drafts m_drafts;
    RecordFormRules::Drafts m_initial;
    QList<RecordFieldEditor*> m_rows;
    SheetLabel* m_title;
    SheetButton* m_cancel;
    SheetButton* m_save;
    QVBoxLayout* m_rowsLayout;
};

} // namespace zavovoz
