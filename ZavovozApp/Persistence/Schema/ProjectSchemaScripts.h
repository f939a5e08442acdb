#pragma once
// The fixed SQL texts of the project file: the twelve tables, the twenty-four indexes, the
// current definition of automation_jobs, and the program's own table of lease holders beside
// them. Constants; any thread.

#include <QList>
#include <QString>

namespace zavovoz {

class ProjectSchemaScripts {
public:
    static constexpr int currentVersion = 5;

    static QString tableScript();
    static QString indexScript();
    // Earlier files ordered each field's texts by an index on the program's own sort key
    // function, named with this prefix; the keys live in TextSortKeys' table now.
    static constexpr const char* retiredTextKeyIndexPrefix = "idx_cells_text_key";
    struct IndexStatement {
        QString name;
        QString statement; // CREATE INDEX IF NOT EXISTS …;
    };
    // Indexes that earlier files hold and the current schema has left: the leading columns of
    // other indexes serve their queries.
    static const QStringList& retiredIndexNames();
    // Every index of the index script, in its order.
    static const QList<IndexStatement>& indexStatementList();
    // The indexes of the cells table other than its key and its one-cell-per-field rule.
    static const QList<IndexStatement>& cellIndexStatements();
    // The statement as sqlite_master keeps it for the index.
    static QString storedForm(const IndexStatement& index);
    static QString automationJobsTableDefinition(const QString& tableName);
    static QString automationJobsIndexScript();
    // The columns of automation_jobs in their declared order.
    static const QStringList& automationJobsColumns();
};

} // namespace zavovoz
