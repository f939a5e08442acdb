#pragma once
// Before any project window: while another program holds the project library's write lock,
// a small window says so and the library is asked again every quarter second; it is taken
// once the lock goes. The person may quit instead. Also the words of a library that cannot be
// had at all (busy past the wait, damaged, not permitted), without codes or paths (the log
// keeps them). Main thread.

#include "Persistence/Schema/ProjectFileCheck.h"

#include <QString>
#include <QWidget>

class QTimer;

namespace zavovoz {

class ProjectLibraryLoadError;

class LibraryWaitWindow : public QWidget {
    Q_OBJECT
public:
    explicit LibraryWaitWindow(QString libraryPath, QWidget* parent = nullptr);

    // Whether another program holds the library at `libraryPath` for longer than
    // `momentMilliseconds`; false when the library cannot be asked (its open then says why).
    static bool isLibraryHeld(
        const QString& libraryPath, int momentMilliseconds = ProjectFileCheck::momentaryHoldMilliseconds);
    // Shows the window while the library is held and returns once it is free (true) or the
    // person quit (false); at once when it is not held.
    static bool waitForLibrary(const QString& libraryPath);
    // The alert that tells why the application cannot start.
    static QString failureMessage(const ProjectLibraryLoadError& error);

    static const QString& waitingTitle();
    static const QString& waitingMessage();

signals:
    void libraryFree();
    void quitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void askAgain();

    QString m_libraryPath;
    QTimer* m_timer = nullptr;
};

} // namespace zavovoz
