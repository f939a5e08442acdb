#pragma once
// Watches a window's cloudAuthPresentation and shows the sign-in sheet in a panel of its own
// beside the window (560 by 620, not resizable): a new request id places it on the window
// again, none closes it, and the person closing it clears the request once. The panel is
// made on first use and reused. Owned by its Qt parent (the window's view); main thread.

#include "CloudSignIn/ZavovozCloudAuthSheet.h"
#include "Store/Models/ZavovozCloudAuthPresentation.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <optional>

class QWidget;

namespace zavovoz {

class CloudSessionModel;
class ZavovozCloudAuthSheetHost;

class ZavovozCloudAuthPanelPresenter : public QObject {
    Q_OBJECT
public:
    // `anchor` is the view whose window the panel is centred on (none: the screen).
    ZavovozCloudAuthPanelPresenter(
        CloudSessionModel& session, ZavovozCloudAuthSheetHost& host, QWidget* anchor, QObject* parent = nullptr);
    ~ZavovozCloudAuthPanelPresenter() override;

    QWidget* panel() const { return m_panel; }
    ZavovozCloudAuthSheet* sheet() const { return m_sheet; }
    void closePanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    CloudSessionModel& m_session;
    ZavovozCloudAuthSheetHost& m_host;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_panel;
    QPointer<ZavovozCloudAuthSheet> m_sheet;
    std::optional<ZavovozCloudAuthPresentation> m_shown;
    std::optional<QUuid> m_activePresentationID;
    bool m_isClosingProgrammatically = false;
};

} // namespace zavovoz
