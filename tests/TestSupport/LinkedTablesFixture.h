#pragma once
// Three linked tables for tests of link lists, with their ids: Projects and People linked both
// ways (Owners and Projects are each other's inverse), People's single Team link to Teams,
// Teams' single Lead link back to People, and two lookups that chain through them: People's
// "Team lead" reads Teams' Lead, Projects' "Owner team leads" reads People's "Team lead".
// The tables stand in the workbook in that order (Projects, People, Teams), each with a header
// row, so a lookup of a lookup is reached only in a later pass. Apollo's Owners hold Ana and
// Ana's Team is Red; nothing else is linked. A value built once per test; main thread.

#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Model/WorkbookRecordLink.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz::testing {

class LinkedTablesFixture {
public:
    // A library project keeps a link once, at its source; a cloud project also keeps the
    // mirror entry of the inverse field.
    enum class Mirroring { sourceOnly, bothSides };

    // The columns of each table.
    enum ProjectsColumn : qint64 { projectName = 1, owners, ownerTeamLeads };
    enum PeopleColumn : qint64 { personName = 1, personProjects, team, teamLead };
    enum TeamsColumn : qint64 { teamName = 1, lead };

    LinkedTablesFixture();

    // "Linked work" with the three tables, Projects active, and the links above.
    Workbook workbook(Mirroring mirroring = Mirroring::sourceOnly) const;
    QList<WorkbookRecordLink> recordLinks(Mirroring mirroring) const;

    // The shown text of the record's cell in the column of the table with tableID; empty
    // when the table, the record or the cell is missing.
    static QString text(const Workbook& workbook, const QUuid& tableID, const QUuid& recordID, qint64 column);

    SpreadsheetSheet projects;
    SpreadsheetSheet people;
    SpreadsheetSheet teams;

    QUuid apollo, zephyr; // Projects, rows 2 and 3
    QUuid ana, bo, cy; // People, rows 2 to 4
    QUuid red, blue; // Teams, rows 2 and 3

    QUuid ownersField, ownerTeamLeadsField;
    QUuid personNameField, personProjectsField, teamField, teamLeadField;
    QUuid teamNameField, leadField;
};

} // namespace zavovoz::testing
