#pragma once
// The toasts of a window, laid over the bottom of a host widget, 32 points above its edge:
// the cloud toast above the export toast, 8 points apart, each shown exactly while its store
// value is present. A value under a new id is a new toast (it fades in); a change of the same
// id updates it in place. Nothing shows while both are absent. A child of the host; main thread.

#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "Store/Models/ZavovozCloudToast.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace zavovoz {

class CloudSessionModel;
class SpreadsheetStore;
class StoreToasts;

class SheetToastStack : public QWidget {
    Q_OBJECT
public:
    // `session` and `toasts` outlive the stack (they belong to the window's store).
    SheetToastStack(CloudSessionModel& session, StoreToasts& toasts, QWidget* host);
    // The stack of a window's store.
    static SheetToastStack* stack(SpreadsheetStore& store, QWidget* host);

    SheetToastView* cloudToast() const { return m_cloud; }
    FileExportToastView* exportToast() const { return m_export; }
    // How a file is shown in the file manager; by default its folder is opened.
    void setFileRevealer(std::function<void(const QUrl&)> revealer) { m_revealer = std::move(revealer); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();
    void fadeIn(QWidget* toast);

    CloudSessionModel& m_session;
    StoreToasts& m_toasts;
    QVBoxLayout* m_layout;
    QPointer<SheetToastView> m_cloud;
    ZavovozCloudToast m_cloudShown; // the value m_cloud shows
    QPointer<FileExportToastView> m_export;
    QUuid m_exportShown; // the export m_export shows
    std::function<void(const QUrl&)> m_revealer;
};

} // namespace zavovoz
