#pragma once
// The link lists of records as the areas below the links area read and replace them (the
// record form's link fields). Implemented by StoreLinks (reached through
// StoreAreas::linkLists()); main thread only.

#include "Persistence/RecordLinks/LinkedRecordReplacement.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

enum class UndoRecording;

class LinkLists {
public:
    virtual ~LinkLists() = default;

    // The records the link cell points to now, in link order; a failed read is no links.
    virtual QList<QUuid> linkedTargetRecordIDs(const QUuid& recordID, const QUuid& fieldID) const = 0;
    // Puts the lists in place with the derived cells they show, and with `undo` one undo step
    // `actionName` that puts the old lists back. False, with the alert saying why and the lists
    // as they were, when they could not be written.
    virtual bool replaceLinkLists(
        const QList<LinkedRecordReplacement>& lists, UndoRecording undo, const QString& actionName)
        = 0;
};

} // namespace zavovoz
