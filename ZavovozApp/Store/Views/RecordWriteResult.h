#pragma once
// The outcome of creating or updating a record: the record's id (none when nothing was
// created or the record is gone) and every value a field's rules refused, with the field and
// the reason. A value; copy freely, any thread.

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct RecordWriteResult {
    struct Refusal {
        QUuid fieldID;
        QString fieldName;
        QString reason;

        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    std::optional<QUuid> recordID;
    QList<Refusal> refusals;
};

} // namespace zavovoz
