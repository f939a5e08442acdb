#pragma once
// The sort keys of the cells' texts, kept in the project file so that the first rows of a view
// sorted by a text are read in key order from an index: one row (field, key, record) for each
// live cell with a text of a field that orders its texts as text. They are derived data in plain
// tables, never an index on a function only this program registers, so that stock SQLite tools
// can check, vacuum and write the file. Plain triggers note each change of a cell's text or of a
// field's type, whoever makes it; the program derives the keys of what they noted before each
// commit of its own connections and when it opens a file, and rebuilds them all after a bulk
// write or when the Unicode version of the fold changes.
// Runs on the caller's connection and thread.

#include <QString>
#include <QStringList>

namespace zavovoz {

class SqliteConnection;

class TextSortKeys {
public:
    TextSortKeys() = delete;

    // The table of the keys, (field, sort_key, record) with the field's number and the record's
    // id in its 16 bytes (zavovoz_uuid_text gives its text back), named after its layout and the
    // Unicode version whose fold the keys use: a file opened by a program of another version
    // builds its own.
    static QString tableName();
    // The SQL expression of a field's number in the key table, for the field id that
    // `fieldIDPlaceholder` binds; NULL for a field without keys.
    static QString fieldNumber(const QString& fieldIDPlaceholder = QStringLiteral("?"));

    // Creates what is missing (the tables, the triggers), drops the keys of another fold,
    // derives the keys of every noted change (all of them when the table is new) and has each
    // commit of the connection derive the keys of the changes it made. Called when a project
    // file is opened, after its schema is migrated.
    static void attach(SqliteConnection& connection);

    // Derives the keys of the noted changes and forgets the notes; every key when one note
    // stands for all. Inside the caller's transaction.
    static void applyChanges(SqliteConnection& connection);
    // Every key derived anew from the cells, and the notes forgotten. Inside the caller's
    // transaction.
    static void rebuild(SqliteConnection& connection);

    // For a bulk write: the triggers stop noting on this connection and one note stands for
    // every change, so that a commit before resumeAfterBulkWrite() still derives every key.
    static void suspendForBulkWrite(SqliteConnection& connection);
    // The triggers note again; with `rebuild`, every key is derived anew (the note goes too).
    enum class Rebuild { no, yes };
    static void resumeAfterBulkWrite(SqliteConnection& connection, Rebuild rebuild);

    // True when the keys hold every cell as the file does: no change is waiting.
    static bool isCurrent(SqliteConnection& connection);

    // The names of the triggers, for tests and tools.
    static const QStringList& triggerNames();
};

} // namespace zavovoz
