#pragma once
// How a board asks the window for the record editor: on an existing record, or to add a record
// with initial cell texts by field. A value; copy freely, any thread.

#include <QMap>
#include <QString>
#include <QUuid>

namespace zavovoz {

class RecordEditorMode {
public:
    enum class Kind { edit, create };

    static RecordEditorMode edit(const QUuid& recordID);
    static RecordEditorMode create(const QMap<QUuid, QString>& initialValues = {});

    Kind kind() const { return m_kind; }
    // The record to edit (edit only).
    const QUuid& recordID() const { return m_recordID; }
    // The initial texts by field (create only; may be empty).
    const QMap<QUuid, QString>& initialValues() const { return m_initialValues; }

    // "edit-" and the record id; "create-" and the field ids sorted as text, joined by "-".
    // The initial texts take no part.
    QString identityText() const;

    friend bool operator==(const RecordEditorMode&, const RecordEditorMode&) = default;

private:
    Kind m_kind = Kind::create;
    QUuid m_recordID;
    QMap<QUuid, QString> m_initialValues;
};

} // namespace zavovoz
