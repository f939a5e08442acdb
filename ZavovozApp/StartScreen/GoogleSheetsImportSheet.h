#pragma once
// The sheet that turns a shared Google Sheets link into a project: the link form (with a link
// to the help video, since this build has no web view to play it in), then the import's
// progress while it runs. Success dismisses the sheet; a failure brings the form back with the
// link as typed and the failure's sentence under the field. Only an empty link is refused here.
// 520 wide. Owned by its Qt parent until dismissed; main thread.

#include "StartScreen/EmptyStateActions.h"
#include "StartScreen/StartSheet.h"

#include <QUrl>
#include <functional>
#include <optional>

class QLayout;
class QLineEdit;
class QSettings;

namespace zavovoz {

class ImportProgressContent;
class SheetButton;
class SheetInlineHint;

class GoogleSheetsImportSheet : public StartSheet {
    Q_OBJECT
public:
    using ImportAction = std::function<void(const QString& link, EmptyStateActions::Completion done)>;
    using OpenURL = std::function<void(const QUrl&)>;

    // The settings key of the help video's page.
    static constexpr const char* helpVideoURLKey = "Zavovoz.googleSheets.helpVideoURL";

    // `openURL` opens a page in the default browser (QDesktopServices when empty).
    GoogleSheetsImportSheet(ImportAction importAction, std::optional<QUrl> sharingPreviewURL, OpenURL openURL = {},
        QWidget* parent = nullptr);

    // The help video's page from the settings: an http or https address, else none.
    static std::optional<QUrl> helpVideoURL(const QSettings& settings);

    QString sheetURL() const;
    QString trimmedLink() const;
    bool canSubmit() const;
    bool isImporting() const { return m_isImporting; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QLineEdit* urlField() const { return m_urlField; }
    SheetButton* importButton() const { return m_import; }
    // Runs the import when a link was typed and no import runs.
    void submit();
    // Escape does not close the sheet while an import runs: it closes by itself then.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLayout* makeFormHeader();
    QWidget* buildHelpVideoLink();
    void refresh();
    void finishImport(std::exception_ptr failure);

    ImportAction m_importAction;
    std::optional<QUrl> m_sharingPreviewURL;
    OpenURL m_openURL;
    bool m_isImporting = false;
    std::optional<QString> m_errorMessage;

    QWidget* m_form;
    QLineEdit* m_urlField = nullptr;
    SheetButton* m_import = nullptr;
    SheetInlineHint* m_error = nullptr;
    QWidget* m_errorSlot = nullptr;
    QWidget* m_progress;
};

} // namespace zavovoz
