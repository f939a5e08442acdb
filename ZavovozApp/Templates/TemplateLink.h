#pragma once
// One record link of a built-in template, written once the project exists: the forward list of
// one record's link field; the repository fills the inverse field.
// A value; copy freely, any thread.

#include <QList>
#include <QUuid>

namespace zavovoz {

struct TemplateLink {
    QUuid sourceRecordID;
    QUuid sourceFieldID; // a linkedRecord field of the source record's table
    QList<QUuid> targetRecordIDs; // in order

    friend bool operator==(const TemplateLink&, const TemplateLink&) = default;
};

using SeededTemplateLink = TemplateLink;

} // namespace zavovoz
