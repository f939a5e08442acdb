#pragma once
// The lines local saves write at each step, category "zavovoz.autosave", so a save can be
// followed from capture to result: event name, then key=value pairs. Any thread.

#include "Persistence/Repository/ProjectDirtySet.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

class SaveLog {
public:
    // The raw reasons are "autosave", "immediate" and "flush".
    static void logLocalSaveCapture(
        const QUuid& project, const QString& reason, qint64 revision, const ProjectDirtySet& dirty);
    static void logLocalSaveSuccess(
        const QUuid& project, const QString& reason, qint64 revision, bool outerFullFallback);
    static void logLocalSaveStaleSuccess(
        const QUuid& project, const QString& reason, qint64 capturedRevision, qint64 currentRevision);
    static void logLocalSaveFailure(const QUuid& project, const QString& reason, qint64 revision,
        const ProjectDirtySet& dirty, const QString& error);
    static void logLocalSaveOuterFullFallback(const QUuid& project, qint64 revision, const QString& error);
    static void logLocalTableEditFailure(const QUuid& project, const QUuid& operation, const QString& error);
};

} // namespace zavovoz
