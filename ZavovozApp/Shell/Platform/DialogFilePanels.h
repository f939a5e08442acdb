#pragma once
// The desktop's file panels and file manager for a window's store: QFileDialog panels
// filtered to the asked content types, and the file manager opened on a written file's
// folder (showing the file itself would need the file manager's own bus service). The panels
// are modal over the given window while it lives, else over the active window. One per
// window or one for the process; main thread.

#include "Store/Services/FilePanels.h"

#include <QPointer>
#include <QWidget>

namespace zavovoz {

class DialogFilePanels final : public FilePanels {
public:
    explicit DialogFilePanels(QWidget* window = nullptr);

    std::optional<QUrl> chooseFileToOpen(const QList<ContentType>& types) override;
    std::optional<QUrl> chooseFileToSave(const QString& proposedName, const QList<ContentType>& types) override;
    QList<QUrl> chooseFilesToAttach(const QStringList& mimeTypes) override;
    void revealFile(const QUrl& file) override;
    void openFolder(const QUrl& folder) override;
    void openWebPage(const QUrl& url) override;

    // "CSV (*.csv);;XLSX (*.xlsx)" for the types; "All Files (*)" for none.
    static QString nameFilter(const QList<ContentType>& types);
    // The folder the file manager opens for `file`.
    static QUrl folderToReveal(const QUrl& file);

private:
    QWidget* parentWindow() const;

    QPointer<QWidget> m_window;
};

} // namespace zavovoz
