#pragma once
// Resolves the display texts of linked-record, lookup and timestamp cells of a table data
// window straight from the project database, to the depth limit of 3. Lives for one read:
// it keeps the fields, options, link lists, prepared statements and texts it has met, which
// the database cannot change while the caller holds the connection.
// Used on the thread that holds the connection; not shared.

#include "Model/FieldOptions.h"
#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Sqlite/SqliteStatement.h"
#include "Persistence/Stored/StoredField.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class SqliteConnection;
class SqliteRow;

class WindowTextResolver {
public:
    static constexpr int maximumDepth = 3;

    explicit WindowTextResolver(SqliteConnection& connection);

    QString linkedRecordText(const QUuid& recordID, const StoredField& field, int depth);
    QString lookupText(const QUuid& recordID, const StoredField& field, int depth);
    QString cellDisplayText(const QUuid& recordID, const QUuid& fieldID, int depth);

private:
    enum class TextKind { linkedRecord, lookup, cell };
    struct TextKey {
        TextKind kind;
        QUuid recordID;
        QUuid fieldID;
        int depth;
        friend bool operator==(const TextKey&, const TextKey&) = default;
        friend size_t qHash(const TextKey& key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, int(key.kind), key.recordID, key.fieldID, key.depth);
        }
    };

    void query(
        const QString& sql, const QList<SqlValue>& arguments, const std::function<void(const SqliteRow&)>& onRow);
    std::optional<StoredField> storedField(const QUuid& fieldID);
    FieldOptions fieldOptions(const StoredField& field);
    QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID);
    std::optional<QUuid> firstFieldID(const QUuid& recordID);
    QString resolveCellDisplayText(const QUuid& recordID, const QUuid& fieldID, int depth);
    QString resolveLinkedRecordText(const QUuid& recordID, const StoredField& field, int depth);
    QString resolveLookupText(const QUuid& recordID, const StoredField& field, int depth);

    SqliteConnection& m_connection;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
    QHash<QUuid, std::optional<StoredField>> m_fields;
    QHash<QUuid, FieldOptions> m_options;
    QHash<QUuid, std::optional<QUuid>> m_firstFields;
    QHash<TextKey, QString> m_texts;
};

} // namespace zavovoz
