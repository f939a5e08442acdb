/*
 * Turns an editor mode into a loaded record form, and the form's saved values into one store call.
 * The constructor fixes the form's purpose, allows link picking and then loads the fields. The
 * base form calls write() on Save and closes when it returns true.
 */
#include "Workspace/RecordEditor/RecordEditorView.h"

#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreRecords.h"

namespace zavovoz {

namespace {

RecordFormPurpose recordEditorPurpose(const RecordEditorMode& mode)
{
    return mode.kind() == RecordEditorMode::Kind::edit ? RecordFormPurpose::edit : RecordFormPurpose::create;
}

} // namespace

RecordEditorView::RecordEditorView(
    SpreadsheetStore& store, const RecordEditorMode& mode, std::function<void()> dismiss, QWidget* parent)
    : RecordFormView(recordEditorPurpose(mode), RecordFormBooleans::checkbox, std::move(dismiss), parent)
    , m_store(store)
    , m_mode(mode)
{
    if (m_mode.kind() == RecordEditorMode::Kind::edit) {
        // Has to come before load(), which makes linked-record fields read-only while no link
        // store is set.
        allowLinkPicking(m_store, m_mode.recordID());
        load(m_store.records().recordViewFields(m_mode.recordID()));
        return;
    }
    // Without a sheet there is no active one to take fields from; the form stays without rows, and
    // save() returns early because a create form without fields has no new value.
    if (m_store.workbook().sheets().isEmpty())
        return;
    allowLinkPicking(m_store, std::nullopt);
    QHash<QUuid, QString> initial;
    for (auto it = m_mode.initialValues().cbegin(); it != m_mode.initialValues().cend(); ++it)
        initial.insert(it.key(), it.value());
    load(StoreRecords::recordViewFields(0, RecordFieldValues::blank, initial, m_store.workbook().activeSheet()));
}

bool RecordEditorView::write(const RecordFormValues& values)
{
    if (m_mode.kind() == RecordEditorMode::Kind::edit) {
        m_store.records().updateRecord(m_mode.recordID(), values, QStringLiteral("Updated record"));
        return true;
    }
    // A refused add keeps the form and its drafts.
    return m_store.records().createRecord(values, QStringLiteral("Added record")).recordID.has_value();
}

} // namespace zavovoz
