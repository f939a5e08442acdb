#pragma once
// The platform's file panels and file manager as the store asks for them: choosing a file to
// read, choosing where to write one, and showing a written file. The shell supplies dialogs;
// NoFilePanels answers "cancelled" to every panel, so a store without a window never waits.
// One per window (or shared); called on the main thread, panels are modal.

#include "Store/Services/ContentTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

class FilePanels {
public:
    virtual ~FilePanels() = default;
    // One existing file of one of `types`, or none when the panel was cancelled.
    virtual std::optional<QUrl> chooseFileToOpen(const QList<ContentType>& types) = 0;
    // The file to write, starting from `proposedName` (new folders may be made, the extension
    // shown), or none when cancelled. An empty `types` allows any file.
    virtual std::optional<QUrl> chooseFileToSave(const QString& proposedName, const QList<ContentType>& types) = 0;
    // Any number of existing files, of the MIME types in `mimeTypes` ("image/*" names a
    // family) or of any type when it is empty; empty when the panel was cancelled.
    virtual QList<QUrl> chooseFilesToAttach(const QStringList& mimeTypes)
    {
        Q_UNUSED(mimeTypes);
        return {};
    }
    // Shows `file` in the file manager.
    virtual void revealFile(const QUrl& file) = 0;
    // Opens `folder` itself in the file manager; nothing where there is no desktop.
    virtual void openFolder(const QUrl& folder) { Q_UNUSED(folder); }
    // Opens `url` in the default browser; nothing where there is no desktop.
    virtual void openWebPage(const QUrl& url) { Q_UNUSED(url); }
};

class NoFilePanels final : public FilePanels {
public:
    std::optional<QUrl> chooseFileToOpen(const QList<ContentType>&) override { return std::nullopt; }
    std::optional<QUrl> chooseFileToSave(const QString&, const QList<ContentType>&) override { return std::nullopt; }
    void revealFile(const QUrl&) override { }
};

} // namespace zavovoz
