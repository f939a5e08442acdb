#pragma once
// Shows the cloud sign-in or setup panel while the store's session holds a sign-in request,
// and clears the request when the panel is closed. Until the identity service is built in,
// the panel says that signing in is not available in this build. A zero-size child of the
// page that hosts it; main thread. The store outlives it.

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace zavovoz {

class SpreadsheetStore;

class CloudAuthPanelPresenter : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* panelIdentifier = "cloud-auth-panel";

    CloudAuthPanelPresenter(SpreadsheetStore& store, QWidget* parent);

    // The panel while it is shown.
    QMessageBox* panel() const { return m_panel; }

private:
    void refresh();

    SpreadsheetStore& m_store;
    QPointer<QMessageBox> m_panel;
};

} // namespace zavovoz
