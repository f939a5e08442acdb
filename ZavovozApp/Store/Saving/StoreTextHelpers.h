#pragma once
// Small answers of the store that edits and saves use: the display name kept for a recent
// file, the text a number-field cell stores, and the undo action name of an edit's status.
// Pure functions of their arguments and the settings; any thread.

#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

class QSettings;

namespace zavovoz {

class StoreTextHelpers {
public:
    // The "recentFileMetadata" entry of the settings: standardized path to display name; empty
    // when missing or not a map of texts.
    static QHash<QString, QString> recentFileMetadata(const QSettings& settings);
    static QHash<QString, QString> recentFileMetadata();
    // The trimmed name stored for the file, or none when there is none or it is blank.
    static std::optional<QString> recentFileDisplayName(const QUrl& fileURL, const QSettings& settings);
    static std::optional<QString> recentFileDisplayName(const QUrl& fileURL);
    // Record rows of number fields keep the trimmed number or refuse (none); every other cell
    // keeps the text as typed.
    static std::optional<QString> numberFieldText(
        const QString& text, qint64 row, qint64 column, const SpreadsheetSheet& table);
    // From the first word of the status ("Pasted 4 cells" gives "Paste"); "Change" otherwise.
    static QString undoActionName(const QString& statusText);
};

} // namespace zavovoz
