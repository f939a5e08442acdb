#pragma once
// What ties a background cell result to the content it was computed for: the text a prompt
// reads from its references, and the SHA-256 of a cell's raw text with those inputs. Pure
// functions on a table value; any thread.

#include "Model/CellRange.h"
#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QString>

namespace zavovoz::CellRunSources {

// One "A1: text" line per cell of the rectangle (corners ordered, bounds at least 1), rows
// outer and columns inner, joined with "\n"; a cell's text is what the table displays.
QString referenceText(const CellRange& reference, const SpreadsheetSheet& table);
// The texts of the references joined with "\n"; empty without references.
QString inputText(const QList<CellRange>& references, const SpreadsheetSheet& table);
// 64 lowercase hex digits of SHA-256 over raw + "\n---\n" + inputs (raw exactly as stored).
QString sourceHash(const QString& raw, const QString& inputs);

} // namespace zavovoz::CellRunSources
