#include "AppServices/Updates/UpdateNotices.h"

#include <QApplication>
#include <QMessageBox>

namespace zavovoz {

namespace {

void show(QMessageBox::Icon icon, const QString& text, const QString& informative)
{
    QMessageBox box(icon, QStringLiteral("Software Update"), text, QMessageBox::Ok, QApplication::activeWindow());
    box.setInformativeText(informative);
    box.exec();
}

} // namespace

void MessageBoxUpdateNotices::showUpdateAvailable(const QString& displayVersion, const QUrl& page)
{
    // Nothing is downloaded here: the user gets the new version from its page.
    const QString informative
        = page.isEmpty() ? QString() : QStringLiteral("It can be downloaded from %1").arg(page.toDisplayString());
    show(QMessageBox::Information, QStringLiteral("Zavovoz %1 is available.").arg(displayVersion), informative);
}

void MessageBoxUpdateNotices::showUpToDate(const QString& currentVersion)
{
    show(QMessageBox::Information, QStringLiteral("You're up to date!"),
        QStringLiteral("Zavovoz %1 is currently the newest version available.").arg(currentVersion));
}

void MessageBoxUpdateNotices::showCheckFailed(const QString& error)
{
    show(QMessageBox::Warning, QStringLiteral("Update Error!"), error);
}

void MessageBoxUpdateNotices::showUnavailable(const QString& reason)
{
    show(QMessageBox::Information, QStringLiteral("Updates cannot be checked."), reason);
}

} // namespace zavovoz
