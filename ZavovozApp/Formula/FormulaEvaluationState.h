#pragma once
// Everything one evaluation pass remembers: the context, the values computed so far, the
// cells under evaluation, and three per-table indexes built on first use (field names to
// columns, records to rows, display names to records). One object per pass, used by one
// thread; the tables it reads must not change while it lives.

#include "Formula/AddressMap.h"
#include "Formula/CompactSet.h"
#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaTrees.h"
#include "Formula/SheetFieldNameIndex.h"
#include "Model/CellAddress.h"
#include "Model/CellValue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <unordered_map>

namespace zavovoz {

class FormulaEvaluationState {
public:
    struct SheetKey {
        QUuid sheetID;
        CellAddress address;
        friend bool operator==(const SheetKey&, const SheetKey&) = default;
    };

    using EvaluationStack = CompactSet<SheetKey, 8>;

    explicit FormulaEvaluationState(FormulaEvaluationContext context);
    FormulaEvaluationState(const FormulaEvaluationState&) = delete;
    FormulaEvaluationState& operator=(const FormulaEvaluationState&) = delete;

    const FormulaEvaluationContext& context() const { return m_context; }
    // The value computed for a cell on this pass, or null; valid until the next cacheValue.
    const CellValue* cachedValue(const SheetKey& key);
    void cacheValue(const SheetKey& key, const CellValue& value);
    // Room for this many values of one table.
    void reserveValues(const QUuid& sheetID, qsizetype count);
    // The cells under evaluation; a handful at a time, nearly always.
    EvaluationStack& evaluationStack() { return m_evaluationStack; }

    // Trimmed, then folded case- and diacritic-insensitively without a locale.
    static QString nameKey(QStringView name);

    const SheetFieldNameIndex::Index& fieldColumnIndex(const SpreadsheetSheet& sheet);
    std::optional<qint64> columnIndex(QStringView fieldName, const SpreadsheetSheet& sheet);
    // Row of a record: position i of recordIDs is row i + 1 (+1 with a header row); the later
    // position wins for a repeated id. Built once per table per pass.
    std::optional<qint64> rowIndex(const QUuid& recordID, const SpreadsheetSheet& sheet);
    // Records by folded display text. The first request for a table decides the display
    // column for the rest of the pass.
    const QHash<QString, QList<QUuid>>& displayNameIndex(const SpreadsheetSheet& sheet, qint64 displayColumn);
    QList<QUuid> recordIDs(const QStringList& displayNames, qint64 displayColumn, const SpreadsheetSheet& sheet);

    // From now on, formulas of the table parsed during the pass are kept until taken, so that
    // a recalculation reading each formula once can take them in its turn.
    void keepParsedFormulas(const QUuid& sheetID) { m_keptSheetID = sheetID; }
    // The kept entry of a formula cell, or null.
    const FormulaTrees::Entry* parsedFormula(const SheetKey& key) const
    {
        if (key.sheetID != m_keptSheetID)
            return nullptr;
        if (m_current && key.address == m_currentAddress)
            return m_current;
        return m_kept.find(key.address);
    }
    // The entry of the formula the recalculation is at, held by the caller until it moves on
    // (null then): it is read from there rather than kept.
    void setCurrentFormula(const CellAddress& address, const FormulaTrees::Entry* entry)
    {
        m_currentAddress = address;
        m_current = entry;
    }
    bool keepsParsedFormulas(const QUuid& sheetID) const { return sheetID == m_keptSheetID; }
    // For a table whose formulas are kept; returns the entry now held for the cell.
    const FormulaTrees::Entry& keepParsedFormula(const SheetKey& key, FormulaTrees::Entry entry)
    {
        return m_kept.add(key.address, std::move(entry));
    }
    std::optional<FormulaTrees::Entry> takeParsedFormula(const SheetKey& key)
    {
        return key.sheetID == m_keptSheetID ? m_kept.take(key.address) : std::nullopt;
    }

    // Nesting of the evaluation on this pass, kept by the evaluator to bound its recursion.
    int& nestingDepth() { return m_nestingDepth; }

private:
    struct IdHash {
        size_t operator()(const QUuid& id) const noexcept { return qHash(id); }
    };
    using ValueCache = AddressMap<CellValue>;

    ValueCache& valuesOf(const QUuid& sheetID);

    FormulaEvaluationContext m_context;
    // Per table, so that the hot lookups hash an address only; nodes keep the last table's
    // cache reachable without a lookup.
    std::unordered_map<QUuid, ValueCache, IdHash> m_valueCaches;
    QUuid m_lastSheetID;
    ValueCache* m_lastValues = nullptr;
    EvaluationStack m_evaluationStack;
    QHash<QUuid, SheetFieldNameIndex::Index> m_fieldColumnIndexes;
    QHash<QUuid, QHash<QUuid, qint64>> m_recordRowIndexes;
    QHash<QUuid, QHash<QString, QList<QUuid>>> m_displayNameRecordIndexes;
    std::optional<QUuid> m_keptSheetID;
    FormulaTrees m_kept;
    CellAddress m_currentAddress;
    const FormulaTrees::Entry* m_current = nullptr;
    int m_nestingDepth = 0;
};

size_t qHash(const FormulaEvaluationState::SheetKey& key, size_t seed = 0) noexcept;

} // namespace zavovoz
