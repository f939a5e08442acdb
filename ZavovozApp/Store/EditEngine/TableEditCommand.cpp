/*
 * Turns a bulk edit into its one-line profiling text by visiting the kind it holds, and builds the
 * dirty set that requests a rewrite of the whole project.
 */
#include "Store/EditEngine/TableEditCommand.h"

namespace zavovoz {

namespace {

QString count(qsizetype n) { return QString::number(n); }

// One overload per alternative of the kind, so a new kind fails to compile here until it gets its
// own text. The reference to the command is needed by save-and-reload alone: that kind has no
// payload, and its size is the command's list of changed addresses. With five of those the line
// reads "kind=saveAndReload changed=5".
struct LogDescription {
    const TableEditCommand& command;

    QString operator()(const TableEditCellValues& kind) const
    {
        return QStringLiteral("kind=cellValues count=") + count(kind.descriptors.size());
    }
    QString operator()(const TableEditMixedCellAndLinkedRecordValues& kind) const
    {
        return QStringLiteral("kind=mixedCellAndLinkedRecordValues cells=") + count(kind.cellEdits.size())
            + QStringLiteral(" linkedText=") + count(kind.linkedText.size()) + QStringLiteral(" linkedReplacements=")
            + count(kind.linkedReplacements.size());
    }
    QString operator()(const TableEditLinkedRecordText& kind) const
    {
        return QStringLiteral("kind=linkedRecordText count=") + count(kind.descriptors.size());
    }
    QString operator()(const TableEditClearCells& kind) const
    {
        return QStringLiteral("kind=clearCells count=") + count(kind.descriptors.size())
            + QStringLiteral(" linkedReplacements=") + count(kind.linkedReplacements.size());
    }
    QString operator()(const TableEditClearLinkedRecords& kind) const
    {
        return QStringLiteral("kind=clearLinkedRecords count=") + count(kind.replacements.size());
    }
    QString operator()(const TableEditSaveAndReload&) const
    {
        return QStringLiteral("kind=saveAndReload changed=") + count(command.changedAddresses.size());
    }
};

} // namespace

QString TableEditCommand::logDescription() const { return std::visit(LogDescription { *this }, kind); }

ProjectDirtySet TableEditCommand::fullSaveDirtySet()
{
    ProjectDirtySet set;
    set.requiresFullSave = true;
    return set;
}

} // namespace zavovoz
