/*
 * Keeps one tool panel in step with the session's sign-in request. Every change of the request
 * runs update(), which makes the panel, swaps its sheet, places it and shows it, or closes it when
 * the request is gone. Dismissal travels the other way: the sheet's dismiss action and the
 * person's close both clear the request in the session. closePanel() hides the panel without
 * deleting the sheet, so a sheet can dismiss itself from its own button.
 */
#include "CloudSignIn/ZavovozCloudAuthPanelPresenter.h"

#include "CloudSignIn/ZavovozCloudAuthSheet.h"
#include "Store/Models/CloudSessionModel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace zavovoz {

ZavovozCloudAuthPanelPresenter::ZavovozCloudAuthPanelPresenter(
    CloudSessionModel& session, ZavovozCloudAuthSheetHost& host, QWidget* anchor, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_host(host)
    , m_anchor(anchor)
{
    // The connection covers later changes only; the direct update() below picks up a request that
    // was set before this presenter existed.
    connect(
        &m_session, &CloudSessionModel::cloudAuthPresentationChanged, this, &ZavovozCloudAuthPanelPresenter::update);
    update();
}

ZavovozCloudAuthPanelPresenter::~ZavovozCloudAuthPanelPresenter()
{
    if (m_panel) {
        // The filter goes first, so that no event sent while the panel is torn down can reach
        // eventFilter() and clear the session's request.
        m_panel->removeEventFilter(this);
        delete m_panel.data();
    }
}

void ZavovozCloudAuthPanelPresenter::update()
{
    const std::optional<ZavovozCloudAuthPresentation> presentation = m_session.cloudAuthPresentation();
    if (!presentation) {
        closePanel();
        return;
    }
    if (!m_panel) {
        m_panel = new QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        m_panel->setWindowTitle(QStringLiteral("Zavovoz Cloud"));
        m_panel->setFixedSize(ZavovozCloudAuthSheet::sheetSize);
        // A close must only hide the panel, because the next request reuses it together with its
        // layout and event filter.
        m_panel->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        m_panel->installEventFilter(this);
    }
    if (!m_sheet || m_shown != presentation) {
        delete m_sheet.data();
        QPointer<ZavovozCloudAuthPanelPresenter> self(this);
        m_sheet = new ZavovozCloudAuthSheet(
            m_host, *presentation,
            [self] {
                if (self)
                    self->m_session.setCloudAuthPresentation(std::nullopt);
            },
            m_panel);
        m_panel->layout()->addWidget(m_sheet);
        m_shown = presentation;
    }
    // The panel is placed once per request id, so a panel the person has moved stays put through
    // later updates. closePanel() and a close event forget the id, and the next showing is centred
    // again.
    if (m_activePresentationID != presentation->id) {
        m_activePresentationID = presentation->id;
        const QWidget* window = m_anchor ? m_anchor->window() : nullptr;
        if (window && window->isVisible()) {
            const QRect frame = window->frameGeometry();
            // Half of the 560 by 620 sheet is taken off the centre: a window centred at (900, 500)
            // puts the panel at (620, 190).
            m_panel->move(frame.center().x() - 280, frame.center().y() - 310);
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            m_panel->move(screen->availableGeometry().center() - QPoint(280, 310));
        }
    }
    if (!m_panel->isVisible()) {
        m_panel->show();
        m_panel->raise();
        m_panel->activateWindow();
    }
}

void ZavovozCloudAuthPanelPresenter::closePanel()
{
    if (m_panel && m_panel->isVisible()) {
        // close() delivers its event before it returns, so the flag is up exactly while
        // eventFilter() sees this close.
        m_isClosingProgrammatically = true;
        m_panel->close();
        m_isClosingProgrammatically = false;
    }
    m_activePresentationID.reset();
}

bool ZavovozCloudAuthPanelPresenter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Close) {
        m_activePresentationID.reset();
        // Only the person's close is a dismissal; the presenter's own close is not reported.
        if (!m_isClosingProgrammatically)
            m_session.setCloudAuthPresentation(std::nullopt);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zavovoz
