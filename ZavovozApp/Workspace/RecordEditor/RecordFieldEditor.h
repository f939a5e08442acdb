#pragma once
// One row of the record form: the field's name over its control. A field the form may not
// edit shows its text (or "Read only") in a filled box; an editable linked-record field shows
// its records' names in a box whose click asks for the picker; a boolean field shows a "Checked"
// checkbox when the form asks for one; every other field a text area of one to four lines
// with the field's name as placeholder. Edits go out through textEdited(). Owned by its form;
// main thread.

#include "Store/Views/RecordViewField.h"

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QPlainTextEdit;

namespace zavovoz {

class SheetTextArea;

// Whether boolean fields show a checkbox or, like every other field, their text.
enum class RecordFormBooleans { checkbox, text };

class RecordFieldEditor : public QWidget {
    Q_OBJECT
public:
    RecordFieldEditor(
        const RecordViewField& field, const QString& text, RecordFormBooleans booleans, QWidget* parent = nullptr);

    const RecordViewField& field() const { return m_field; }
    // Null unless the row has that control.
    QPlainTextEdit* textEditor() const;
    QCheckBox* checkBox() const { return m_checkBox; }
    // The text shown by a read-only row.
    QString readOnlyText() const;
    // The box of an editable linked-record row; null for other rows.
    QAbstractButton* linkBox() const { return m_linkBox; }
    // The names a linked-record row shows.
    void setLinkedNames(const QStringList& names);
    QString linkedText() const;

signals:
    void textEdited(const QUuid& fieldID, const QString& text);
    // The linked-record row was clicked: the form opens the picker below `anchor`.
    void linkPickerRequested(const QUuid& fieldID, QWidget* anchor);

private:
    QWidget* makeReadOnlyBox(const QString& text);
    QWidget* makeTextArea(const QString& text);
    QWidget* makeLinkBox(const QString& text);
    void fitTextArea();

    RecordViewField m_field;
    SheetTextArea* m_textArea = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QWidget* m_readOnly = nullptr;
    QAbstractButton* m_linkBox = nullptr;
};

} // namespace zavovoz
