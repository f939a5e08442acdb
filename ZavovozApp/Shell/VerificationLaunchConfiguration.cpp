/*
 * Turns the command line into launch settings and picks out the arguments that are documents. Each
 * setting is looked up on its own by its flag, so the order of flags doesn't matter and the first
 * of a repeated flag wins. Parsing and document picking both rely on the same rule, that a flag
 * with a value owns the argument right after it. A value that can't be read leaves its field at
 * the default and reports nothing.
 */
#include "Shell/VerificationLaunchConfiguration.h"

#include <QDir>
#include <QRegularExpression>

namespace zavovoz {

namespace {

const QString rootFlag = QStringLiteral("--zavovoz-verification-root");
const QString disableRecentsFlag = QStringLiteral("--zavovoz-verification-disable-recents");
const QString seedFlag = QStringLiteral("--zavovoz-verification-seed-project");
const QString workspaceFlag = QStringLiteral("--zavovoz-verification-open-workspace");
const QString reportFlag = QStringLiteral("--zavovoz-verification-report");
const QString screenshotFlag = QStringLiteral("--zavovoz-verification-screenshot");
const QString quitFlag = QStringLiteral("--zavovoz-verification-quit-after-report");
const QString windowSizeFlag = QStringLiteral("--zavovoz-verification-window-size");
const QString cloudProjectFlag = QStringLiteral("--zavovoz-verification-cloud-project");

// Relative paths count from the working directory at the time of parsing.
QUrl fileURL(const QString& path) { return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)); }

// A whole piece is a number with "." as its point; nothing else counts.
std::optional<double> decimalNumber(const QString& piece)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(piece).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = piece.toDouble(&ok);
    // A number can fit the pattern and still overflow: "1e999" gives none.
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

std::optional<QString> VerificationLaunchConfiguration::value(const QString& flag, const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(flag);
    // The next argument is returned as it stands, even when it is itself a flag.
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

std::optional<QSizeF> VerificationLaunchConfiguration::parseWindowSize(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[xX,]"));
    QList<double> numbers;
    for (const QString& piece : text.split(separators)) {
        // Pieces that aren't numbers are dropped, and only the count of those left decides:
        // "1180x760x" splits into 1180, 760 and an empty piece and still gives 1180 by 760, while
        // "1180x760x900" has three numbers and gives none.
        if (const std::optional<double> number = decimalNumber(piece.trimmed()))
            numbers.append(*number);
    }
    if (numbers.size() != 2 || !(numbers[0] > 0) || !(numbers[1] > 0))
        return std::nullopt;
    return QSizeF(numbers[0], numbers[1]);
}

QStringList VerificationLaunchConfiguration::documentArguments(const QStringList& arguments)
{
    // Must hold each flag that parse() reads through value(). The two flags without a value stay
    // out, since listing them would swallow the document that follows.
    const QStringList takesValue
        = { rootFlag, seedFlag, workspaceFlag, reportFlag, screenshotFlag, windowSizeFlag, cloudProjectFlag };
    QStringList documents;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Skips the value with its flag: for "--zavovoz-verification-report out.json book.csv"
        // only "book.csv" is a document.
        if (takesValue.contains(arguments[i]))
            ++i;
        else if (!arguments[i].startsWith(QLatin1String("--")))
            documents.append(arguments[i]);
    }
    return documents;
}

std::optional<VerificationLaunchConfiguration::SeedProject> VerificationLaunchConfiguration::seedProjectFromRawValue(
    const QString& text)
{
    if (text == QLatin1String("blank"))
        return SeedProject::blank;
    if (text == QLatin1String("sales-crm"))
        return SeedProject::salesCRM;
    if (text == QLatin1String("project-tracker"))
        return SeedProject::projectTracker;
    return std::nullopt;
}

VerificationLaunchConfiguration VerificationLaunchConfiguration::parse(const QStringList& arguments)
{
    VerificationLaunchConfiguration configuration;
    if (const std::optional<QString> root = value(rootFlag, arguments)) {
        // cleanPath resolves "." and ".." so the library lives under the folder as given.
        const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(*root));
        // With the working directory /tmp, the root "a/../run" gives /tmp/run/Library/library.db.
        configuration.libraryURL = QUrl::fromLocalFile(folder + QStringLiteral("/Library/library.db"));
        configuration.ignoresDocumentOpenEvents = true;
    }
    configuration.disableRecents = arguments.contains(disableRecentsFlag);
    if (const std::optional<QString> seed = value(seedFlag, arguments))
        configuration.seedProject = seedProjectFromRawValue(*seed);
    if (const std::optional<QString> section = value(workspaceFlag, arguments)) {
        // Any other section name leaves openWorkspace empty.
        if (*section == QLatin1String("data"))
            configuration.openWorkspace = SpreadsheetWorkspaceSection::data;
        else if (*section == QLatin1String("automations"))
            configuration.openWorkspace = SpreadsheetWorkspaceSection::automations;
    }
    if (const std::optional<QString> report = value(reportFlag, arguments))
        configuration.reportURL = fileURL(*report);
    if (const std::optional<QString> screenshot = value(screenshotFlag, arguments))
        configuration.screenshotURL = fileURL(*screenshot);
    configuration.quitAfterReport = arguments.contains(quitFlag);
    if (const std::optional<QString> size = value(windowSizeFlag, arguments))
        configuration.windowSize = parseWindowSize(*size);
    if (const std::optional<QString> project = value(cloudProjectFlag, arguments)) {
        const QUuid id(project->trimmed());
        // QUuid turns unreadable text into the null id, which is treated as no project at all, so
        // main() then doesn't allow the cloud for this launch.
        if (!id.isNull())
            configuration.cloudProjectID = id;
    }
    return configuration;
}

} // namespace zavovoz
