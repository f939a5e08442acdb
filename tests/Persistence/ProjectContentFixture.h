#pragma once
// A project with every field type, select options, an attachment, an AI result, views of two
// kinds, automations and record links in both directions, and small helpers that read a
// project database directly.

#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"

#include <QString>
#include <QUuid>

namespace zavovoz::testing {

struct ProjectContentFixture {
    // Tables People (12 fields, 3 filled records) and Projects (5 fields, 2 filled records).
    // Projects.Owner links Apollo to Ada and Grace and Zeus to Grace; People.Projects is its
    // inverse field. No cell of a derived field is held.
    static Workbook richWorkbook();

    static QUuid peopleID();
    static QUuid projectsID();
    // Field id of a column of People or Projects.
    static QUuid peopleField(int column);
    static QUuid projectsField(int column);
    // Record id of People or Projects record i (from 0).
    static QUuid personRecord(int index);
    static QUuid projectRecord(int index);

    // The workbook with the times a save stamps (every view's two, each automation's update time)
    // set to one fixed moment, for comparisons.
    static Workbook withFixedViewTimes(Workbook workbook);

    // SELECT COUNT(*) of a statement on the project's file.
    static qint64 count(const ProjectRepository& repository, const QUuid& projectID, const QString& sql,
        const QList<SqlValue>& bindings = {});
    static QString databasePath(const ProjectRepository& repository, const QUuid& projectID);
};

} // namespace zavovoz::testing
