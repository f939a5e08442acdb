#pragma once
// The settings page: a header with a back button over four sections, "Account" (the cloud
// account card), "Public API", "General" (local backups count, version, appearance, update check) and
// "Advanced" (the data folder, deleting all local data). The page runs the delete-all flow
// from its confirmation to the host's fresh start, and each time it is shown reloads the
// library count, refreshes the account and reports the screen.
// Owned by its host window; main thread. The store and the update controller outlive it.

#include "StartScreen/SettingsPageInputs.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <optional>

namespace zavovoz {

class CloudAuthPanelPresenter;
class SettingsAccountSection;
class SheetButton;
class SheetSegmentedControl;
class SheetLabel;

class SettingsView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr const char* accessibilityIdentifier = "settings-page";
    // The object name of the delete-all confirmation while it is shown.
    static constexpr const char* dataResetConfirmationIdentifier = "settings-delete-all-confirmation";

    explicit SettingsView(SettingsPageInputs inputs, QWidget* parent = nullptr);
    ~SettingsView() override;

    // "0 local backups", "1 local backup", "2 local backups".
    static QString localBackupsText(qsizetype count);
    // "1.4 (212)", either one alone, or "Unknown"; empty texts count as absent.
    static QString versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build);
    // This build's version text.
    static QString versionText();

    // The library count from the repository (an empty list and the alert when it cannot be
    // read), the account refresh and the "Settings" screen event. Runs each time the page is
    // shown.
    void handleAppear();
    // The confirmed delete-all: one run at a time; the host's fresh start on success, the
    // alert "Zavovoz data could not be deleted." on failure.
    void startDataReset();
    void openLocalBackupsFolder();

    bool confirmingDataReset() const { return m_confirmingDataReset; }
    bool isResettingAllData() const { return m_isResettingAllData; }
    QMessageBox* dataResetConfirmation() const { return m_confirmation; }
    SheetButton* deleteAllButton() const { return m_deleteAllButton; }
    SettingsAccountSection* accountSection() const { return m_account; }
    SheetSegmentedControl* appearanceControl() const { return m_appearanceControl; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeContent();
    QWidget* makePublicAPISection();
    QWidget* makeGeneralSection();
    // "Appearance": System, Light or Dark, applied at once and kept in the settings.
    QWidget* makeAppearanceRow(QWidget* parent);
    QWidget* makeAdvancedSection();
    void showDataResetConfirmation();
    void setResettingAllData(bool resetting);
    void updateLocalBackups();

    SettingsPageInputs m_inputs;
    bool m_confirmingDataReset = false;
    bool m_isResettingAllData = false;
    QPointer<QMessageBox> m_confirmation;
    SheetButton* m_deleteAllButton = nullptr;
    SheetLabel* m_localBackupsValue = nullptr;
    SheetLabel* m_versionValue = nullptr;
    SheetSegmentedControl* m_appearanceControl = nullptr;
    SettingsAccountSection* m_account = nullptr;
    CloudAuthPanelPresenter* m_authPresenter = nullptr;
};

} // namespace zavovoz
