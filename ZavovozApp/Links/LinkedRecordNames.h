#pragma once
// How the records of a link's target table are named: the names in a link cell's text, the
// column of the target table that names its records, and the picker's rows of a target table.
// Pure functions on their arguments; any thread.

#include "Model/LinkedRecordCandidate.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

namespace zavovoz {

class LinkedRecordNames {
public:
    LinkedRecordNames() = delete;

    // The record names in a link cell's text: split at commas, trimmed, blanks dropped, text
    // order and repeats kept; the first only when the field takes one record.
    static QStringList linkedRecordNames(const QString& text, bool allowsMultiple);
    // The 1-based column of the target table that names its records: the display field's, or
    // 1 when there is none or the table no longer holds it.
    static qint64 displayColumn(const LinkedRecordFieldOptions& options, const SpreadsheetSheet& sheet);
    // The rows of `target` for a link field with `options`: records with a non-blank name in
    // its display column, in record order, marked when `selected` holds them.
    static QList<LinkedRecordCandidate> linkedRecordCandidates(
        const SpreadsheetSheet& target, const LinkedRecordFieldOptions& options, const QSet<QUuid>& selected);
};

} // namespace zavovoz
