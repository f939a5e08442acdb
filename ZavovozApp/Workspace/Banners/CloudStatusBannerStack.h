#pragma once
// The cloud status banners of a window, in the column under the top bar: edit lock, conflict
// and sign-in paused, each shown while its condition holds in the store, inset 16 at the sides
// and 8 below on the navigation chrome background; hidden while none applies. It rebuilds
// the banners whenever the values behind them change (also when another editor's lock runs
// out), and their buttons call the store's cloud operations.
// Owned by its Qt parent; the store outlives it; main thread.

#include "DesignSystem/SheetSidebarBackground.h"
#include "Workspace/Banners/CloudStatusBannerRules.h"

#include <QTimer>

class QVBoxLayout;

namespace zavovoz {

class SpreadsheetStore;

class CloudStatusBannerStack : public SheetNavigationChromeBackground {
    Q_OBJECT
public:
    explicit CloudStatusBannerStack(SpreadsheetStore& store, QWidget* parent = nullptr);

    const CloudStatusBannerValues& values() const { return m_values; }
    // Reads the store again and rebuilds the banners when anything they show changed.
    void refresh();

private:
    void rebuild();
    void watchLockExpiry();

    SpreadsheetStore& m_store;
    QVBoxLayout* m_layout;
    CloudStatusBannerValues m_values;
    bool m_shownLockExpired = false;
    // Fires when the lock shown runs out, so the banner turns into its take-over form.
    QTimer m_lockExpiry;
};

} // namespace zavovoz
