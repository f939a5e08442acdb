#pragma once
// The small builders every built-in template is assembled from: identifier lists, select
// options and the one table builder.
// Pure functions (they read the clock and make fresh identifiers), any thread.

#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz {

// max(count, 4) fresh identifiers: the fields of one table.
QList<QUuid> makeTemplateFieldIDs(qsizetype count);
// Exactly `count` fresh identifiers: the records of one table.
QList<QUuid> makeTemplateRecordIDs(qsizetype count);
// Select options only: one per label in order, each with a fresh id and no colour.
FieldOptions templateSelectOptions(const QStringList& labels);

// One template table: at least 4 columns (names past `columns` read "Field N"), the header row,
// a cell for every non-empty text with its inferred type, 32 rows (so 31 record slots, the given
// records first), no column widths, the given views or one default view, and the given active
// view, else the first default view, else the first view. Column numbers are 1-based.
SpreadsheetSheet makeTemplateSheet(const QUuid& id, const QString& name, const QList<QUuid>& fieldIDs,
    const QList<QUuid>& recordIDs, const QStringList& columns, const QMap<qint64, SheetColumnType>& columnTypes,
    const QMap<qint64, FieldOptions>& fieldOptions, const QList<QStringList>& rows, const QList<SheetView>& views = {},
    const std::optional<QUuid>& activeViewID = std::nullopt);

} // namespace zavovoz
