#pragma once
// One AI cell to run, the events of its job, the requested answer type and the counters of a
// run. In memory only (the stored answer is AICellResult). Values; copy freely, any thread.

#include "Model/CellAddress.h"
#include "Model/LocalAIRuntime.h"

#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace zavovoz {

enum class AIOutputMode { plainText, json, number, boolean, category };
QString rawValue(AIOutputMode mode);
// Exact raw values only.
std::optional<AIOutputMode> aiOutputModeFromRawValue(QStringView raw);

struct AIJob {
    QUuid id;
    QUuid sheetID;
    std::optional<QUuid> recordID;
    std::optional<QUuid> fieldID;
    CellAddress address;
    QString input;
    QString instruction;
    QString outputSchema;
    AIOutputMode outputMode = AIOutputMode::plainText;
    QString sourceHash;
    friend bool operator==(const AIJob&, const AIJob&) = default;
};

struct AIJobResult {
    enum class Kind { started, success, failure, cancelled, stale };
    Kind kind = Kind::started;
    CellAddress address;
    QString output; // success
    QString sourceHash; // success
    QString modelID; // success
    LocalAIRuntime runtime = LocalAIRuntime::mock; // success
    QString message; // failure

    static AIJobResult started(const CellAddress& address) { return { Kind::started, address, {}, {}, {}, {}, {} }; }
    static AIJobResult cancelled(const CellAddress& address)
    {
        return { Kind::cancelled, address, {}, {}, {}, {}, {} };
    }
    static AIJobResult stale(const CellAddress& address) { return { Kind::stale, address, {}, {}, {}, {}, {} }; }
    static AIJobResult failure(const CellAddress& address, QString message)
    {
        return { Kind::failure, address, {}, {}, {}, {}, std::move(message) };
    }
    static AIJobResult success(
        const CellAddress& address, QString output, QString sourceHash, QString modelID, LocalAIRuntime runtime)
    {
        return { Kind::success, address, std::move(output), std::move(sourceHash), std::move(modelID), runtime, {} };
    }
    friend bool operator==(const AIJobResult&, const AIJobResult&) = default;
};

struct AIRunProgress {
    qint64 total = 0;
    qint64 completed = 0;
    qint64 failed = 0;
    qint64 cancelled = 0;
    qint64 stale = 0;
    friend bool operator==(const AIRunProgress&, const AIRunProgress&) = default;
};

} // namespace zavovoz
