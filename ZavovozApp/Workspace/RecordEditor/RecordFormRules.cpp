/*
 * Compares a form's drafts with the texts and links it was loaded with, to decide whether Save is
 * allowed and what it writes. The two questions have separate rules: a new record needs one new
 * value before it can be saved, but the save then takes its prefilled texts too. Texts and links
 * are collected by separate calls into the same values object.
 */
#include "Workspace/RecordEditor/RecordFormRules.h"

#include "Support/TextServices.h"

namespace zavovoz {

namespace {

QString recordFormDraftOf(const RecordViewField& field, const RecordFormRules::Drafts& drafts)
{
    return drafts.value(field.id, field.value);
}

} // namespace

bool RecordFormRules::hasNewValue(const RecordViewField& field, const Drafts& drafts, const Drafts& initial)
{
    if (!field.isEditable)
        return false;
    const QString draft = TextServices::trimmed(recordFormDraftOf(field, drafts));
    if (draft.isEmpty())
        return false;
    // Outer whitespace is no change: with "Tea" loaded, " Tea " is not a new value, and neither is
    // a cleared field, which returned above.
    return draft != TextServices::trimmed(initial.value(field.id, field.value));
}

bool RecordFormRules::canSave(
    RecordFormPurpose purpose, const QList<RecordViewField>& fields, const Drafts& drafts, const Drafts& initial)
{
    if (purpose == RecordFormPurpose::edit)
        return true;
    for (const RecordViewField& field : fields) {
        if (hasNewValue(field, drafts, initial))
            return true;
    }
    return false;
}

// Any other text, the empty one included, reads as unchecked.
bool RecordFormRules::isChecked(const QString& text)
{
    const QString folded = TextServices::trimmed(text).toLower();
    return folded == QLatin1String("true") || folded == QLatin1String("yes") || folded == QLatin1String("1")
        || folded == QLatin1String("checked");
}

RecordFormValues RecordFormRules::valuesToSave(
    RecordFormPurpose purpose, const QList<RecordViewField>& fields, const Drafts& drafts, const Drafts& initial)
{
    RecordFormValues values;
    for (const RecordViewField& field : fields) {
        if (!field.isEditable || field.type == SheetColumnType::linkedRecord)
            continue;
        const QString draft = recordFormDraftOf(field, drafts);
        // A new record keeps an untouched prefilled "Open". An existing record loaded with "Open"
        // skips it, but keeps an emptied draft, so that clearing a field is written. This
        // comparison is untrimmed, so "Open " counts as a change.
        const bool keep = purpose == RecordFormPurpose::create ? !TextServices::isBlank(draft)
                                                               : draft != initial.value(field.id, field.value);
        if (keep)
            values.texts.insert(field.id, draft);
    }
    return values;
}

bool RecordFormRules::hasNewLinks(RecordFormPurpose purpose, const LinkDrafts& links, const LinkDrafts& initial)
{
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const bool changed = it.value() != initial.value(it.key());
        // Emptying a loaded list is a change on an existing record; on a new one an empty list has
        // nothing to save.
        if (changed && (purpose == RecordFormPurpose::edit || !it.value().isEmpty()))
            return true;
    }
    return false;
}

// Uses the same condition as hasNewLinks(); if the two drift apart, Save could be allowed for a
// link change that is then not written, or the reverse.
void RecordFormRules::addLinksToSave(
    RecordFormPurpose purpose, const LinkDrafts& links, const LinkDrafts& initial, RecordFormValues& values)
{
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const bool changed = it.value() != initial.value(it.key());
        if (changed && (purpose == RecordFormPurpose::edit || !it.value().isEmpty()))
            values.links.insert(it.key(), it.value());
    }
}

} // namespace zavovoz
