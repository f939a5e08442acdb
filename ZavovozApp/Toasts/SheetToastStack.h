#pragma once
// The toasts of a window, laid over the bottom of a host widget, 32 points above its edge:
// the cloud toast above the export toast, 8 points apart, each shown exactly while its store
// value is present. A value under a new id is a new toast: it fades in rising from the host's
// bottom edge, and the one it replaces, or a cleared one, fades out sinking back; a change of
// the same id updates it in place. Nothing shows while both are absent. A child of the host;
// main thread.

#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "Store/Models/ZavovozCloudToast.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>

namespace zavovoz {

class CloudSessionModel;
class EasedProgress;
class SpreadsheetStore;
class StoreToasts;

class SheetToastStack : public QWidget {
    Q_OBJECT
public:
    // `session` and `toasts` outlive the stack (they belong to the window's store).
    SheetToastStack(CloudSessionModel& session, StoreToasts& toasts, QWidget* host);
    // The stack of a window's store.
    static SheetToastStack* stack(SpreadsheetStore& store, QWidget* host);

    // The toasts shown for the store's values now (one on its way out is not among them).
    SheetToastView* cloudToast() const { return m_cloud; }
    FileExportToastView* exportToast() const { return m_export; }
    // How far each toast, current or leaving, has come in (0: at the bottom edge and clear,
    // 1: in its place), in stacking order; its ease's own time line, so that a test can step it.
    struct ToastMotion {
        QWidget* toast;
        EasedProgress* progress;
        bool leaving;
    };
    QList<ToastMotion> motions() const;
    // How a file is shown in the file manager; by default its folder is opened.
    void setFileRevealer(std::function<void(const QUrl&)> revealer) { m_revealer = std::move(revealer); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> toast;
        EasedProgress* progress;
        bool isCloud;
        bool leaving = false;
    };
    void refresh();
    void place();
    void enter(QWidget* toast, bool isCloud);
    void leave(QWidget* toast);
    void follow(qreal progress);

    CloudSessionModel& m_session;
    StoreToasts& m_toasts;
    QList<Entry> m_entries; // cloud toasts first, then export toasts; each kind oldest first
    QPointer<SheetToastView> m_cloud;
    ZavovozCloudToast m_cloudShown; // the value m_cloud shows
    QPointer<FileExportToastView> m_export;
    QUuid m_exportShown; // the export m_export shows
    std::function<void(const QUrl&)> m_revealer;
};

} // namespace zavovoz
