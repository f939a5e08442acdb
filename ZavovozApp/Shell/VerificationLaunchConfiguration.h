#pragma once
// The launch settings an automated harness passes as "--zavovoz-verification-…" arguments: a
// library of its own, the seed project, the workspace section, where the report and the
// screenshot go, whether to quit after them and the window size. Without those arguments
// every field keeps its neutral default. A value, parsed once by the delegate; any thread.

#include "Store/Models/GridSessionValues.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace zavovoz {

class VerificationLaunchConfiguration {
public:
    enum class SeedProject { blank, salesCRM, projectTracker };

    // Never fails: values that match nothing leave their field at its default.
    static VerificationLaunchConfiguration parse(const QStringList& arguments);
    // The argument after the first one equal to `flag`; none when absent or last.
    static std::optional<QString> value(const QString& flag, const QStringList& arguments);
    // "1180x760", "1180 X 760", "1180,760": exactly two numbers, both above 0.
    static std::optional<QSizeF> parseWindowSize(const QString& text);
    // The arguments that name files and links: neither flags ("--…") nor the values of the
    // verification flags that take one.
    static QStringList documentArguments(const QStringList& arguments);
    // "blank", "sales-crm", "project-tracker", exactly.
    static std::optional<SeedProject> seedProjectFromRawValue(const QString& text);

    std::optional<QUrl> libraryURL;
    bool ignoresDocumentOpenEvents = false;
    bool disableRecents = false;
    std::optional<SeedProject> seedProject;
    std::optional<SpreadsheetWorkspaceSection> openWorkspace;
    std::optional<QUrl> reportURL;
    std::optional<QUrl> screenshotURL;
    bool quitAfterReport = false;
    std::optional<QSizeF> windowSize;
};

} // namespace zavovoz
