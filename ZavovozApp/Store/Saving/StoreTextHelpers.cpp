#include "Store/Saving/StoreTextHelpers.h"

#include "Model/FieldValueValidator.h"
#include "Support/TextServices.h"

#include <QDir>
#include <QSettings>
#include <QVariantMap>

namespace zavovoz {

QHash<QString, QString> StoreTextHelpers::recentFileMetadata(const QSettings& settings)
{
    const QVariant value = settings.value(QStringLiteral("recentFileMetadata"));
    if (value.typeId() != QMetaType::QVariantMap && value.typeId() != QMetaType::QVariantHash)
        return {};
    QHash<QString, QString> metadata;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        metadata.insert(it.key(), it.value().toString());
    }
    return metadata;
}

QHash<QString, QString> StoreTextHelpers::recentFileMetadata() { return recentFileMetadata(QSettings()); }

std::optional<QString> StoreTextHelpers::recentFileDisplayName(const QUrl& fileURL, const QSettings& settings)
{
    const QString path = QDir::cleanPath(fileURL.toLocalFile());
    const QHash<QString, QString> metadata = recentFileMetadata(settings);
    const auto found = metadata.constFind(path);
    if (found == metadata.cend())
        return std::nullopt;
    const QString name = TextServices::trimmed(*found);
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<QString> StoreTextHelpers::recentFileDisplayName(const QUrl& fileURL)
{
    return recentFileDisplayName(fileURL, QSettings());
}

std::optional<QString> StoreTextHelpers::numberFieldText(
    const QString& text, qint64 row, qint64 column, const SpreadsheetSheet& table)
{
    const bool recordRow = table.usesHeaderRow() ? row >= 2 : row >= 1;
    const auto type = table.columnTypes().constFind(column);
    if (recordRow && type != table.columnTypes().cend() && *type == SheetColumnType::number)
        return FieldValueValidator::normalizedNumberText(text);
    return text;
}

QString StoreTextHelpers::undoActionName(const QString& statusText)
{
    const QString word = statusText.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    static const QHash<QString, QString> names = {
        { QStringLiteral("Pasted"), QStringLiteral("Paste") },
        { QStringLiteral("Filled"), QStringLiteral("Fill") },
        { QStringLiteral("Cleared"), QStringLiteral("Clear") },
        { QStringLiteral("Linked"), QStringLiteral("Link") },
        { QStringLiteral("Edited"), QStringLiteral("Edit") },
        { QStringLiteral("Deleted"), QStringLiteral("Delete") },
        { QStringLiteral("Inserted"), QStringLiteral("Insert") },
        { QStringLiteral("Moved"), QStringLiteral("Move") },
        { QStringLiteral("Set"), QStringLiteral("Set Value") },
    };
    return names.value(word, QStringLiteral("Change"));
}

} // namespace zavovoz
