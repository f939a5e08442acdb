#include "Store/Saving/SaveLog.h"

#include "Store/Saving/ProjectDirtySetOperations.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

namespace zavovoz {

namespace {

constexpr const char* saveLogComponent = "Autosave";

// The component's category, "zavovoz.autosave"; lines are built only when its level is on.
const QLoggingCategory& autosaveLog() { return Logging::category(saveLogComponent); }

void info(const QString& line) { Logging::info(saveLogComponent, line); }

void error(const QString& line) { Logging::error(saveLogComponent, line); }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

void SaveLog::logLocalSaveCapture(
    const QUuid& project, const QString& reason, qint64 revision, const ProjectDirtySet& dirty)
{
    if (!autosaveLog().isInfoEnabled())
        return;
    info(QStringLiteral("local_save_capture project=%1 reason=%2 revision=%3 dirty=%4")
             .arg(UuidText::format(project), reason, QString::number(revision),
                 quoted(ProjectDirtySetOperations::logDescription(dirty))));
}

void SaveLog::logLocalSaveSuccess(const QUuid& project, const QString& reason, qint64 revision, bool outerFullFallback)
{
    info(QStringLiteral("local_save_success project=%1 reason=%2 revision=%3 outer_full_fallback=%4")
             .arg(UuidText::format(project), reason, QString::number(revision),
                 outerFullFallback ? QStringLiteral("true") : QStringLiteral("false")));
}

void SaveLog::logLocalSaveStaleSuccess(
    const QUuid& project, const QString& reason, qint64 capturedRevision, qint64 currentRevision)
{
    info(QStringLiteral("local_save_stale_success project=%1 reason=%2 captured_revision=%3 current_revision=%4")
             .arg(UuidText::format(project), reason, QString::number(capturedRevision),
                 QString::number(currentRevision)));
}

void SaveLog::logLocalSaveFailure(
    const QUuid& project, const QString& reason, qint64 revision, const ProjectDirtySet& dirty, const QString& failure)
{
    if (!autosaveLog().isCriticalEnabled())
        return;
    error(QStringLiteral("local_save_failure project=%1 reason=%2 revision=%3 dirty=%4 error=%5")
              .arg(UuidText::format(project), reason, QString::number(revision),
                  quoted(ProjectDirtySetOperations::logDescription(dirty)), quoted(failure)));
}

void SaveLog::logLocalSaveOuterFullFallback(const QUuid& project, qint64 revision, const QString& failure)
{
    error(QStringLiteral("local_save_outer_full_fallback project=%1 revision=%2 error=%3")
              .arg(UuidText::format(project), QString::number(revision), quoted(failure)));
}

void SaveLog::logLocalTableEditFailure(const QUuid& project, const QUuid& operation, const QString& failure)
{
    error(QStringLiteral("local_table_edit_failure project=%1 operation=%2 error=%3")
              .arg(UuidText::format(project), UuidText::format(operation), quoted(failure)));
}

} // namespace zavovoz
