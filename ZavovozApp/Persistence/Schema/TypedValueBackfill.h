#pragma once
// The last data step of the legacy upgrade: live cells of live fields that still lack their
// typed shadow values get them, derived by the one rule of TypedCellColumns. Runs on the
// migrating connection and thread.

namespace zavovoz {

class SqliteConnection;

class TypedValueBackfill {
public:
    static void backfillTypedCellValues(SqliteConnection& connection);
};

} // namespace zavovoz
