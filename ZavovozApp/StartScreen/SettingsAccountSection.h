#pragma once
// The card of the settings page's "Account" section: where the user stands with the cloud
// account (checking, unreachable, unavailable, signed out, setup incomplete or signed in) and
// the buttons that fit. The state is read afresh from the store's access policy whenever the
// shared cloud identity changes; the card keeps nothing of its own.
// Owned by the settings page; main thread. The store outlives it.

#include "DesignSystem/SheetButtonStyle.h"
#include "Store/Cloud/ZavovozCloudAccessPolicy.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace zavovoz {

class SpreadsheetStore;

class SettingsAccountSection : public QWidget {
    Q_OBJECT
public:
    enum class State { checking, unreachable, unavailable, signedOut, setupIncomplete, signedIn };

    explicit SettingsAccountSection(SpreadsheetStore& store, QWidget* parent = nullptr);

    // The first rule that holds: no account (checking, unreachable, unavailable, signed out),
    // then an account with its setup finished (signed in) or not.
    static State state(const ZavovozCloudAccessPolicy& policy);
    // The first characters of the display name's first two words, upper-cased; else the
    // e-mail's first character upper-cased; else "?".
    static QString initials(const ZavovozCloudAccount& account);

    State currentState() const { return m_state; }
    // Builds the card again from the store's policy now.
    void refresh();

private:
    void addCheckingRows();
    void addSignedInRows(const ZavovozCloudAccount& account);
    void addIdentityRow(const ZavovozCloudAccount& account);
    void addButtonRow(const QList<QWidget*>& leading, QWidget* trailing, int spacing);
    QWidget* makeButton(const QString& objectName, SheetButtonVariant variant, SheetButtonRole role,
        const QString& title, const QString& symbol, std::function<void()> action);
    QWidget* makeSignOutButton();
    void clear();

    SpreadsheetStore& m_store;
    QVBoxLayout* m_layout;
    State m_state = State::checking;
};

} // namespace zavovoz
