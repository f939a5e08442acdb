#pragma once
// Everything one evaluation pass remembers: the context, the values computed so far, the
// cells under evaluation, and two per-table indexes built on first use (field names to
// columns, display names to records); records to rows is the table's own shared index. One object per pass, used by one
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
#include <cstring>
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
    const CellValue* cachedValue(const SheetKey& key) { return std::as_const(valuesOf(key.sheetID)).find(key.address); }
    void cacheValue(const SheetKey& key, const CellValue& value) { valuesOf(key.sheetID).insert(key.address, value); }
    // Room for this many values of one table.
    void reserveValues(const QUuid& sheetID, qsizetype count);
    // The cells under evaluation; a handful at a time, nearly always.
    EvaluationStack& evaluationStack() { return m_evaluationStack; }

    // Trimmed, then folded case- and diacritic-insensitively without a locale.
    static QString nameKey(QStringView name);

    const SheetFieldNameIndex::Index& fieldColumnIndex(const SpreadsheetSheet& sheet);
    std::optional<qint64> columnIndex(QStringView fieldName, const SpreadsheetSheet& sheet);
    // Row of a record: position i of recordIDs is row i + 1 (+1 with a header row); the first
    // position wins for a repeated id, as everywhere else the table is read.
    std::optional<qint64> rowIndex(const QUuid& recordID, const SpreadsheetSheet& sheet);
    // Records by folded display text. The first request for a table decides the display
    // column for the rest of the pass.
    const QHash<QString, QList<QUuid>>& displayNameIndex(const SpreadsheetSheet& sheet, qint64 displayColumn);
    QList<QUuid> recordIDs(const QStringList& displayNames, qint64 displayColumn, const SpreadsheetSheet& sheet);

    // From now on, formulas of the table parsed during the pass are kept until taken, so that
    // a recalculation reading each formula once can take them in its turn; they share trees
    // as shareParsedShapes says.
    void keepParsedFormulas(const QUuid& sheetID)
    {
        m_keptSheetID = sheetID;
        m_sharedSheetID = sheetID;
    }
    // From now on, formulas of the table that a column fills down share one tree
    // (FormulaTrees::parseAt); those of other tables are parsed each on its own.
    void shareParsedShapes(const QUuid& sheetID) { m_sharedSheetID = sheetID; }
    // The tree of a formula cell as this pass reads it; never throws.
    FormulaTrees::Entry parseFormula(const SheetKey& key, const QString& source)
    {
        return isSheet(m_sharedSheetID, key.sheetID) ? m_kept.parseAt(key.address, source)
                                                     : FormulaTrees::parse(source);
    }
    // The kept entry of a formula cell, or null.
    const FormulaTrees::Entry* parsedFormula(const SheetKey& key) const
    {
        if (!isSheet(m_keptSheetID, key.sheetID))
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
    bool keepsParsedFormulas(const QUuid& sheetID) const { return isSheet(m_keptSheetID, sheetID); }
    // For a table whose formulas are kept; returns the entry now held for the cell.
    const FormulaTrees::Entry& keepParsedFormula(const SheetKey& key, FormulaTrees::Entry entry)
    {
        return m_kept.add(key.address, std::move(entry));
    }
    std::optional<FormulaTrees::Entry> takeParsedFormula(const SheetKey& key)
    {
        return isSheet(m_keptSheetID, key.sheetID) ? m_kept.take(key.address) : std::nullopt;
    }

    // Nesting of the evaluation on this pass, kept by the evaluator to bound its recursion.
    int& nestingDepth() { return m_nestingDepth; }
    // The rows by which the tree under evaluation moves its references (FormulaTrees::Entry),
    // set by the evaluator for each formula it walks.
    qint64& referenceRowShift() { return m_referenceRowShift; }

private:
    struct IdHash {
        size_t operator()(const QUuid& id) const noexcept { return qHash(id); }
    };
    using ValueCache = AddressMap<CellValue>;

    // Identifiers compared as their sixteen bytes, which QUuid's own comparison does field by
    // field; a pass compares them for every cell it reads.
    static bool sameID(const QUuid& left, const QUuid& right)
    {
        quint64 a[2];
        quint64 b[2];
        static_assert(sizeof(QUuid) == sizeof(a));
        std::memcpy(a, &left, sizeof(a));
        std::memcpy(b, &right, sizeof(b));
        return a[0] == b[0] && a[1] == b[1];
    }
    ValueCache& valuesOf(const QUuid& sheetID)
    {
        if (!m_lastValues || !sameID(sheetID, m_lastSheetID))
            return lookUpValues(sheetID);
        return *m_lastValues;
    }
    ValueCache& lookUpValues(const QUuid& sheetID);
    static bool isSheet(const std::optional<QUuid>& chosen, const QUuid& sheetID)
    {
        return chosen && sameID(*chosen, sheetID);
    }

    FormulaEvaluationContext m_context;
    // Per table, so that the hot lookups hash an address only; nodes keep the last table's
    // cache reachable without a lookup.
    std::unordered_map<QUuid, ValueCache, IdHash> m_valueCaches;
    QUuid m_lastSheetID;
    ValueCache* m_lastValues = nullptr;
    EvaluationStack m_evaluationStack;
    QHash<QUuid, SheetFieldNameIndex::Index> m_fieldColumnIndexes;
    QHash<QUuid, QHash<QString, QList<QUuid>>> m_displayNameRecordIndexes;
    std::optional<QUuid> m_keptSheetID;
    std::optional<QUuid> m_sharedSheetID;
    FormulaTrees m_kept;
    CellAddress m_currentAddress;
    const FormulaTrees::Entry* m_current = nullptr;
    int m_nestingDepth = 0;
    qint64 m_referenceRowShift = 0;
};

size_t qHash(const FormulaEvaluationState::SheetKey& key, size_t seed = 0) noexcept;

} // namespace zavovoz
