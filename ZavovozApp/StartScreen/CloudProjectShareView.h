#pragma once
// The panel in which the manager of the open cloud project invites a coworker by e-mail,
// as a viewer or an editor: the address, the role, "Invite" (enabled only for a plausible
// address and while nothing is sent), the success line and the store's sharing error.
// Sends through the store's invitation operation; the close button runs the dismiss action.
// Owned by its presenter; main thread. The store outlives it.

#include "Store/Cloud/ZavovozCloudProjectRole.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLayout;
class QLineEdit;

namespace zavovoz {

class SheetButton;
class SheetLabel;
class SpreadsheetStore;

class CloudProjectShareView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 520;

    CloudProjectShareView(SpreadsheetStore& store, std::function<void()> dismissAction, QWidget* parent = nullptr);

    // Trimmed, an at sign neither first nor last, and a dot after the first at sign.
    static bool isPlausibleEmail(const QString& email);
    // "Share " and the open cloud project's name, or "Share Project".
    QString titleText() const;

    // Sends the invitation of the typed address with the chosen role.
    void invite();

    QString email() const;
    ZavovozCloudProjectRole role() const;
    const std::optional<QString>& successMessage() const { return m_successMessage; }

    QLineEdit* emailField() const { return m_emailField; }
    QComboBox* rolePicker() const { return m_rolePicker; }
    SheetButton* inviteButton() const { return m_inviteButton; }
    SheetButton* closeButton() const { return m_closeButton; }
    SheetLabel* successLabel() const { return m_successLabel; }
    SheetLabel* errorLabel() const { return m_errorLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLayout* makeHeader();
    QWidget* makeInviteCard();
    void refresh();

    SpreadsheetStore& m_store;
    std::function<void()> m_dismissAction;
    std::optional<QString> m_successMessage;
    SheetLabel* m_title = nullptr;
    QLineEdit* m_emailField = nullptr;
    QComboBox* m_rolePicker = nullptr;
    SheetButton* m_inviteButton = nullptr;
    SheetButton* m_closeButton = nullptr;
    SheetLabel* m_successLabel = nullptr;
    SheetLabel* m_errorLabel = nullptr;
};

} // namespace zavovoz
