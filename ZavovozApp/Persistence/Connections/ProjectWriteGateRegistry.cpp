/*
 * Hands out one gate per standardized path, made on first request under a lock that all callers
 * share.
 */
#include "Persistence/Connections/ProjectWriteGateRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <mutex>

namespace zavovoz {

QString ProjectWriteGateRegistry::standardizedPath(const QString& databaseFilePath)
{
    return QDir::cleanPath(QFileInfo(databaseFilePath).absoluteFilePath());
}

ProjectWriteGate& ProjectWriteGateRegistry::gate(const QString& databaseFilePath)
{
    static std::mutex registryLock;
    static QHash<QString, std::shared_ptr<ProjectWriteGate>> gates;
    const QString key = standardizedPath(databaseFilePath);
    std::lock_guard<std::mutex> lock(registryLock);
    // A new key gets an empty pointer here. The gate itself is on the heap, so references handed
    // out earlier survive a rehash.
    std::shared_ptr<ProjectWriteGate>& entry = gates[key];
    if (!entry)
        entry = std::make_shared<ProjectWriteGate>();
    return *entry;
}

} // namespace zavovoz
