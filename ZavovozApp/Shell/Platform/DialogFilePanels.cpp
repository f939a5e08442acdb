#include "Shell/Platform/DialogFilePanels.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace zavovoz {

DialogFilePanels::DialogFilePanels(QWidget* window)
    : m_window(window)
{
}

QWidget* DialogFilePanels::parentWindow() const { return m_window ? m_window.data() : QApplication::activeWindow(); }

QString DialogFilePanels::nameFilter(const QList<ContentType>& types)
{
    if (types.isEmpty())
        return QStringLiteral("All Files (*)");
    QStringList filters;
    QStringList patterns;
    for (const ContentType& type : types) {
        const QString pattern = QStringLiteral("*.") + type.extension;
        filters.append(QStringLiteral("%1 (%2)").arg(type.extension.toUpper(), pattern));
        patterns.append(pattern);
    }
    if (types.size() > 1)
        filters.prepend(QStringLiteral("Supported Files (%1)").arg(patterns.join(u' ')));
    return filters.join(QLatin1String(";;"));
}

std::optional<QUrl> DialogFilePanels::chooseFileToOpen(const QList<ContentType>& types)
{
    const QString path
        = QFileDialog::getOpenFileName(parentWindow(), QStringLiteral("Open"), QString(), nameFilter(types));
    if (path.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

std::optional<QUrl> DialogFilePanels::chooseFileToSave(const QString& proposedName, const QList<ContentType>& types)
{
    const QString start = QDir::home().filePath(proposedName);
    QString selected;
    QString path
        = QFileDialog::getSaveFileName(parentWindow(), QStringLiteral("Export"), start, nameFilter(types), &selected);
    if (path.isEmpty())
        return std::nullopt;
    // The panel leaves the extension to the user; the written file carries its type's.
    if (types.size() == 1 && QFileInfo(path).suffix().compare(types.first().extension, Qt::CaseInsensitive) != 0)
        path += u'.' + types.first().extension;
    return QUrl::fromLocalFile(path);
}

QList<QUrl> DialogFilePanels::chooseFilesToAttach(const QStringList& mimeTypes)
{
    QFileDialog dialog(parentWindow(), QStringLiteral("Add Files"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!mimeTypes.isEmpty()) {
        // A family such as "image/*" is offered as the patterns of its members.
        QStringList patterns;
        const QMimeDatabase database;
        for (const QMimeType& type : database.allMimeTypes()) {
            for (const QString& wanted : mimeTypes) {
                const bool family = wanted.endsWith(QStringLiteral("/*"));
                if (family ? type.name().startsWith(wanted.chopped(1)) : type.inherits(wanted))
                    patterns.append(type.globPatterns());
            }
        }
        patterns.removeDuplicates();
        if (!patterns.isEmpty())
            dialog.setNameFilter(QStringLiteral("Accepted Files (%1)").arg(patterns.join(u' ')));
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedUrls();
}

void DialogFilePanels::revealFile(const QUrl& file) { QDesktopServices::openUrl(folderToReveal(file)); }

void DialogFilePanels::openFolder(const QUrl& folder) { QDesktopServices::openUrl(folder); }

void DialogFilePanels::openWebPage(const QUrl& url) { QDesktopServices::openUrl(url); }

QUrl DialogFilePanels::folderToReveal(const QUrl& file)
{
    const QFileInfo info(file.toLocalFile());
    return QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

} // namespace zavovoz
