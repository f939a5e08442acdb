#pragma once
// A save conflict of the open cloud project waiting for the user: while one is present the
// project's saves and edits are refused. A value; copy freely, any thread.

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct ZavovozCloudConflictState {
    QUuid id;
    QUuid projectID;
    QString projectName;
    qint64 localOpenedVersion = 0;
    QDateTime detectedAt;
    bool isResolving = false;

    friend bool operator==(const ZavovozCloudConflictState&, const ZavovozCloudConflictState&) = default;
};

} // namespace zavovoz
