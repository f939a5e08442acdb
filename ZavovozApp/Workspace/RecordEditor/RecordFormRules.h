#pragma once
// The record form's rules apart from its widgets: when a row's text counts as a new value,
// when Save is allowed, how a boolean text reads as a checkbox, and which drafts a save hands
// to the store. Pure functions; any thread.

#include "Store/Views/RecordFormValues.h"
#include "Store/Views/RecordViewField.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

// A form for a record still to be made, or for one that exists.
enum class RecordFormPurpose { create, edit };

class RecordFormRules {
public:
    using Drafts = QHash<QUuid, QString>;

    // An editable field whose trimmed draft is not empty and differs from its trimmed initial
    // text (the field's own value stands in for a missing draft or initial text).
    static bool hasNewValue(const RecordViewField& field, const Drafts& drafts, const Drafts& initial);
    // Always for an existing record; for a new one when some field has a new value.
    static bool canSave(
        RecordFormPurpose purpose, const QList<RecordViewField>& fields, const Drafts& drafts, const Drafts& initial);
    // "true", "yes", "1" or "checked", trimmed and in any case.
    static bool isChecked(const QString& text);
    // What a save writes: of the editable fields, for a new record every non-blank draft (the
    // prefilled ones too), for an existing one only the drafts that differ from the text the
    // form was loaded with. Linked-record texts are display names and are never handed on.
    static RecordFormValues valuesToSave(
        RecordFormPurpose purpose, const QList<RecordViewField>& fields, const Drafts& drafts, const Drafts& initial);

    // The chosen records of link fields, by field id.
    using LinkDrafts = QHash<QUuid, QList<QUuid>>;
    // A new record's form has a link field with chosen records; an existing one, one whose
    // records differ from those it was loaded with (order counts).
    static bool hasNewLinks(RecordFormPurpose purpose, const LinkDrafts& links, const LinkDrafts& initial);
    // The link lists a save writes, by the rule of hasNewLinks, into `values`.
    static void addLinksToSave(
        RecordFormPurpose purpose, const LinkDrafts& links, const LinkDrafts& initial, RecordFormValues& values);
};

} // namespace zavovoz
