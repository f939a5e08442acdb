#pragma once
// One edit of one table of a cloud project, in the form the hosted service keeps and every
// client replays (change format 1): five kinds, each naming its table, records and fields by
// identifier and carrying whole values. Also the errors of reading and replaying them, the
// per-table shape a patch may not change, and the size measure of a list.
// Values; copy freely, any thread.

#include "Model/Cell.h"
#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Model/SheetView.h"
#include "Support/ZavovozError.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zavovoz {

class Workbook;

struct ZavovozCloudCellWrite {
    QUuid recordID;
    QUuid fieldID;
    Cell cell;
    friend bool operator==(const ZavovozCloudCellWrite&, const ZavovozCloudCellWrite&) = default;
};

struct ZavovozCloudCellRef {
    QUuid recordID;
    QUuid fieldID;
    friend bool operator==(const ZavovozCloudCellRef&, const ZavovozCloudCellRef&) = default;
};

struct ZavovozCloudCellBatchWrite {
    QUuid tableID;
    QList<ZavovozCloudCellWrite> cells;
    friend bool operator==(const ZavovozCloudCellBatchWrite&, const ZavovozCloudCellBatchWrite&) = default;
};

struct ZavovozCloudCellBatchClear {
    QUuid tableID;
    QList<ZavovozCloudCellRef> cells;
    friend bool operator==(const ZavovozCloudCellBatchClear&, const ZavovozCloudCellBatchClear&) = default;
};

struct ZavovozCloudRecordAppend {
    QUuid tableID;
    qint64 baseRecordCount = 0;
    QList<QUuid> recordIDs;
    qint64 rowCountHint = 0;
    friend bool operator==(const ZavovozCloudRecordAppend&, const ZavovozCloudRecordAppend&) = default;
};

// Every optional member is the field's whole value: absent removes what the table holds.
struct ZavovozCloudFieldUpsert {
    QUuid tableID;
    QUuid fieldID;
    std::optional<SheetColumnType> columnType;
    std::optional<double> width;
    std::optional<FieldOptions> options;
    std::optional<Cell> headerCell;
    friend bool operator==(const ZavovozCloudFieldUpsert&, const ZavovozCloudFieldUpsert&) = default;
};

struct ZavovozCloudViewUpsert {
    QUuid tableID;
    SheetView view;
    std::optional<QUuid> activeViewID;
    friend bool operator==(const ZavovozCloudViewUpsert&, const ZavovozCloudViewUpsert&) = default;
};

class ZavovozCloudChangeOp {
public:
    enum class OpKind { setCells, clearCells, appendRecords, upsertField, upsertView };
    using Payload = std::variant<ZavovozCloudCellBatchWrite, ZavovozCloudCellBatchClear, ZavovozCloudRecordAppend,
        ZavovozCloudFieldUpsert, ZavovozCloudViewUpsert>;

    // From any one payload record.
    template <class P>
    requires(std::is_constructible_v<Payload, P&&> && !std::is_same_v<std::decay_t<P>, ZavovozCloudChangeOp>)
        ZavovozCloudChangeOp(P&& payload) // NOLINT(google-explicit-constructor)
        : m_payload(std::forward<P>(payload))
    {
    }

    OpKind kind() const { return static_cast<OpKind>(m_payload.index()); }
    const Payload& payload() const { return m_payload; }
    const QUuid& tableID() const;

    static QString kindText(OpKind kind);
    static std::optional<OpKind> kindFromText(const QString& text);

    // {"op": kind, "payload": {...}}; optional members left out when absent.
    QJsonObject toJson() const;
    // Reads "op" first: a text that names no kind throws ZavovozCloudChangeReplayError
    // unsupportedOp without reading the payload; a malformed payload throws
    // cloud::CloudDecodingError.
    static ZavovozCloudChangeOp fromJson(const QJsonValue& json);

    friend bool operator==(const ZavovozCloudChangeOp&, const ZavovozCloudChangeOp&) = default;

private:
    Payload m_payload;
};

using ZavovozCloudChangeOps = QList<ZavovozCloudChangeOp>;

QJsonArray changeOpsToJson(const ZavovozCloudChangeOps& ops);
QList<QJsonObject> changeOpsToJsonObjects(const ZavovozCloudChangeOps& ops);
// The whole list fails when any operation does.
ZavovozCloudChangeOps changeOpsFromJson(const QList<QJsonObject>& objects);

class ZavovozCloudChangeReplayError : public ZavovozError {
public:
    enum class Kind {
        unsupportedOp,
        tableNotFound,
        fieldNotFound,
        recordNotFound,
        incompatibleBatch,
        nonContiguousBatches,
        recordCountMismatch,
        duplicateRecordIDs,
    };

    static ZavovozCloudChangeReplayError unsupportedOp(const QString& opText);
    static ZavovozCloudChangeReplayError tableNotFound(const QUuid& id);
    static ZavovozCloudChangeReplayError fieldNotFound(const QUuid& id);
    static ZavovozCloudChangeReplayError recordNotFound(const QUuid& id);
    static ZavovozCloudChangeReplayError incompatibleBatch();
    static ZavovozCloudChangeReplayError nonContiguousBatches();
    static ZavovozCloudChangeReplayError recordCountMismatch();
    static ZavovozCloudChangeReplayError duplicateRecordIDs();

    Kind kind() const { return m_kind; }
    // The "op" text of unsupportedOp; empty otherwise.
    const QString& opText() const { return m_opText; }
    // The table, field or record identifier of the not-found cases; null otherwise.
    const QUuid& identifier() const { return m_identifier; }
    // True for the cases that a later change format or project schema explains.
    bool needsNewerVersion() const { return m_kind == Kind::unsupportedOp || m_kind == Kind::incompatibleBatch; }

    friend bool operator==(const ZavovozCloudChangeReplayError& a, const ZavovozCloudChangeReplayError& b)
    {
        return a.m_kind == b.m_kind && a.m_opText == b.m_opText && a.m_identifier == b.m_identifier;
    }

private:
    ZavovozCloudChangeReplayError(Kind kind, QString opText, QUuid identifier);
    Kind m_kind;
    QString m_opText;
    QUuid m_identifier;
};

// What a patch may not change about a table. In memory only.
struct ZavovozCloudTableShape {
    qint64 recordCount = 0;
    qint64 fieldCount = 0;
    bool usesHeaderRow = false;
    friend bool operator==(const ZavovozCloudTableShape&, const ZavovozCloudTableShape&) = default;
};

using ZavovozCloudTableShapes = QHash<QUuid, ZavovozCloudTableShape>;

// Every table's shape; a later table with the same id replaces the earlier entry.
ZavovozCloudTableShapes tableShapes(const Workbook& workbook);
// Bytes of the list as compact JSON; none when it cannot be written (a width that is not a
// finite number has no JSON form).
std::optional<qint64> encodedByteCount(const ZavovozCloudChangeOps& ops);

// A patch is sent only below this many encoded bytes.
inline constexpr qint64 cloudPatchByteLimit = 1'572'865;
// At most this many patches follow one snapshot.
inline constexpr int cloudPatchSavesPerSnapshot = 20;

} // namespace zavovoz
