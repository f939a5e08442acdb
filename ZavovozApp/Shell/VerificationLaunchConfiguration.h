#pragma once
// The launch settings an automated harness passes as "--zavovoz-verification-…" arguments: a
// library of its own, the seed project, the workspace section, where the report and the
// screenshot go, whether to quit after them, the window size and a cloud project of a service
// the harness runs to open in the first window. Without those arguments every field keeps its
// neutral default. A value, parsed once by the delegate; any thread.
//
//   -root FOLDER, -disable-recents, -seed-project blank|sales-crm|project-tracker,
//   -open-workspace data|automations, -report FILE, -screenshot FILE, -quit-after-report,
//   -window-size WxH, -cloud-project ID: the first window opens that project of the cloud
//   service instead of the latest one, and the report follows once the opening has ended. It is
//   refused (one line on standard error, the launch goes on without a cloud) unless
//   ZAVOVOZ_CLOUD_API_BASE_URL and ZAVOVOZ_IDENTITY_BASE_URL both name this machine; the
//   session is the identity client token in ZAVOVOZ_VERIFICATION_IDENTITY_CLIENT_TOKEN
//   (VerificationCloudSession), and the key in ZAVOVOZ_CLERK_PRODUCTION_PUBLISHABLE_KEY.

#include "Store/Models/GridSessionValues.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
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
    // "--zavovoz-verification-cloud-project" with the project's identifier; the launch reaches
    // a cloud service only as VerificationCloudSession allows.
    std::optional<QUuid> cloudProjectID;
};

} // namespace zavovoz
