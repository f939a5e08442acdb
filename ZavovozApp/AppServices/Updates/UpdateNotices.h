#pragma once
// What a check the user started tells the user: an update is available, the application is
// up to date, the check failed, or no check can run. A presenter interface, so tests never wait on a dialog;
// MessageBoxUpdateNotices shows modal message boxes. Main thread.

#include <QString>
#include <QUrl>

namespace zavovoz {

class UpdateNotices {
public:
    virtual ~UpdateNotices() = default;
    // `page` may be empty.
    virtual void showUpdateAvailable(const QString& displayVersion, const QUrl& page) = 0;
    virtual void showUpToDate(const QString& currentVersion) = 0;
    virtual void showCheckFailed(const QString& error) = 0;
    // No check can run at all, for `reason`.
    virtual void showUnavailable(const QString& reason) = 0;
};

class MessageBoxUpdateNotices final : public UpdateNotices {
public:
    void showUpdateAvailable(const QString& displayVersion, const QUrl& page) override;
    void showUpToDate(const QString& currentVersion) override;
    void showCheckFailed(const QString& error) override;
    void showUnavailable(const QString& reason) override;
};

} // namespace zavovoz
