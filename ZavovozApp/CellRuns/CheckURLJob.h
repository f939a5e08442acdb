#pragma once
// One HEAD request of a URL-check run with the cells that wait for it, the per-cell results
// the queue streams back, and the outcome of checking one URL. Values; copy freely, any thread.

#include "Model/CellAddress.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct CheckURLJob {
    QUuid id;
    QUuid sheetID;
    QList<CellAddress> addresses; // in the run's order, without repeats
    QString resolvedURL;
    QHash<CellAddress, QString> sourceHashes;
    friend bool operator==(const CheckURLJob&, const CheckURLJob&) = default;
};

struct CheckURLJobResult {
    enum class Kind { started, success, unreachable, cancelled, stale };
    Kind kind = Kind::started;
    CellAddress address;
    int statusCode = 0; // success
    QString reason; // unreachable
    QString resolvedURL; // success, unreachable
    QString sourceHash; // success, unreachable

    static CheckURLJobResult started(const CellAddress& address) { return { Kind::started, address, 0, {}, {}, {} }; }
    static CheckURLJobResult cancelled(const CellAddress& address)
    {
        return { Kind::cancelled, address, 0, {}, {}, {} };
    }
    static CheckURLJobResult stale(const CellAddress& address) { return { Kind::stale, address, 0, {}, {}, {} }; }
    static CheckURLJobResult success(const CellAddress& address, int statusCode, QString url, QString hash)
    {
        return { Kind::success, address, statusCode, {}, std::move(url), std::move(hash) };
    }
    static CheckURLJobResult unreachable(const CellAddress& address, QString reason, QString url, QString hash)
    {
        return { Kind::unreachable, address, 0, std::move(reason), std::move(url), std::move(hash) };
    }
    friend bool operator==(const CheckURLJobResult&, const CheckURLJobResult&) = default;
};

// Reached with an HTTP status code, or failed with a reason text.
struct CheckURLOutcome {
    bool reached = false;
    int statusCode = 0;
    QString reason;
    static CheckURLOutcome reachedWith(int code) { return { true, code, {} }; }
    static CheckURLOutcome failedWith(QString reason) { return { false, 0, std::move(reason) }; }
    friend bool operator==(const CheckURLOutcome&, const CheckURLOutcome&) = default;
};

} // namespace zavovoz
