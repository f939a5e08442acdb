/*
 * Writes the two results of a verification launch, a JSON report of the store's state and a PNG of
 * a window. Both build their bytes in memory first and share one helper that makes the folder and
 * replaces the file as a whole. They choose their window differently: the report takes the active
 * window only, while the screenshot falls back on a visible one. A launch without an active window
 * can therefore have a screenshot next to a report with no window data.
 */
#include "Shell/VerificationOutput.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Support/ZavovozError.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>
#include <cstdio>

namespace zavovoz {

namespace {

void reportFailure(const char* prefix, const QString& description)
{
    std::fputs(qPrintable(QString::fromLatin1(prefix) + description + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// Makes the file's folder and writes `data` in its place; the failure's text, or none.
std::optional<QString> writeFile(const QString& path, const QByteArray& data)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder \"%1\" could not be created.").arg(folder);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it in commit(), so a reader waiting for the
    // path never sees half a file, and a failed write leaves an earlier file as it was. The byte
    // count is compared because a short write is a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

QJsonObject VerificationOutput::report(SpreadsheetStore& store, const QWidget* keyWindow)
{
    const Workbook& workbook = store.workbook();
    const QList<SpreadsheetSheet>& sheets = workbook.sheets();
    const qsizetype active = workbook.activeSheetIndex();
    const std::optional<QString>& alert = store.alertMessage();
    QJsonObject object;
    object.insert(QStringLiteral("hasActiveDocument"), store.hasActiveDocument());
    object.insert(QStringLiteral("workbookName"), workbook.name());
    // The store keeps the index inside the list; an empty name stands in should it not.
    object.insert(
        QStringLiteral("activeSheetName"), active >= 0 && active < sheets.size() ? sheets[active].name() : QString());
    object.insert(QStringLiteral("workspace"),
        store.gridSession().workspaceSection() == SpreadsheetWorkspaceSection::automations
            ? QStringLiteral("automations")
            : QStringLiteral("data"));
    object.insert(QStringLiteral("startScreenCloudItemCount"), store.entryOperations().cloudStartScreenItems().size());
    object.insert(
        QStringLiteral("startScreenLocalItemCount"), store.entryOperations().libraryStartScreenItems().size());
    object.insert(QStringLiteral("libraryProjectCount"), store.projectLibrary().libraryProjects().size());
    object.insert(QStringLiteral("recentFileCount"), store.projectLibrary().recentFiles().size());
    // Without an alert the key stays, with null as its value, so readers find the same keys in
    // each report.
    object.insert(QStringLiteral("alertMessage"), alert ? QJsonValue(*alert) : QJsonValue(QJsonValue::Null));
    // Without a window the title is empty, the visibility false and both sizes 0.
    object.insert(QStringLiteral("windowTitle"), keyWindow ? keyWindow->windowTitle() : QString());
    object.insert(QStringLiteral("windowVisible"), keyWindow ? keyWindow->isVisible() : false);
    // The window draws its own title area, so its frame is its content; the window manager's
    // decorations are not part of it.
    object.insert(QStringLiteral("windowWidth"), keyWindow ? keyWindow->width() : 0);
    object.insert(QStringLiteral("windowHeight"), keyWindow ? keyWindow->height() : 0);
    return object;
}

void VerificationOutput::writeVerificationReport(const QUrl& reportURL, SpreadsheetStore& store)
{
    // Runs before the report is built, since the library counts are read from the store's lists.
    store.loadLibraryList();
    // Both only start work; the report takes the lists as they are now.
    store.cloudBridge().refreshCloudProjects(CloudListRefresh::joinRunning);
    store.entryOperations().refreshRecentFiles();
    const QByteArray data = QJsonDocument(report(store, QApplication::activeWindow())).toJson(QJsonDocument::Indented);
    if (const std::optional<QString> failure = writeFile(reportURL.toLocalFile(), data))
        reportFailure("Verification report failed: ", *failure);
}

QWidget* VerificationOutput::screenshotWindow()
{
    if (QWidget* key = QApplication::activeWindow())
        return key;
    // Top-level widgets include hidden ones, hence the visibility test; Qt promises no order among
    // them.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void VerificationOutput::writeVerificationScreenshot(const QUrl& screenshotURL)
{
    QWidget* window = screenshotWindow();
    if (!window)
        return;
    // grab() renders the widget itself, so windows lying over it don't show. The image is in
    // device pixels: at a scale of 2, a window reported as 1180 wide gives an image 2360 wide.
    const QImage image = window->grab().toImage();
    if (image.isNull())
        return;
    QByteArray data;
    {
        // The inner scope ends the buffer before its bytes are written out. Encoding in memory
        // means a failed encoding never touches the target file.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG") || data.isEmpty())
            return;
    }
    if (const std::optional<QString> failure = writeFile(screenshotURL.toLocalFile(), data))
        reportFailure("Verification screenshot failed: ", *failure);
}

} // namespace zavovoz
