/*
 * Lists the library's projects in one window and mirrors the store's open document, status text,
 * import progress and alerts. The handlers read the current state from the store rather than from
 * signal arguments, so the constructor can call them for the first fill too. The Quit action and
 * the window's close button share one path through the termination object, whose answer arrives in
 * a callback and sets the flag that closeEvent checks.
 */
#include "Shell/StartWindow.h"

#include "Store/Core/ApplicationTermination.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Lifecycle/EntryOperations.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zavovoz {

StartWindow::StartWindow(SpreadsheetStore& store, ApplicationTermination& termination, QWidget* parent)
    : QMainWindow(parent)
    , m_store(store)
    , m_termination(termination)
{
    setWindowTitle(QStringLiteral("Zavovoz"));
    resize(1180, 760);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_documentLabel = new QLabel(central);
    layout->addWidget(m_documentLabel);
    m_list = new QListWidget(central);
    m_list->setAccessibleName(QStringLiteral("start-screen-projects"));
    layout->addWidget(m_list);
    setCentralWidget(central);

    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* quit = fileMenu->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &StartWindow::requestQuit);

    connect(m_list, &QListWidget::itemActivated, this, &StartWindow::openRow);
    connect(&store.projectLibrary(), &ProjectLibraryModel::libraryProjectsChanged, this, &StartWindow::reloadItems);
    connect(
        &store, &SpreadsheetStore::statusTextChanged, this, [this] { statusBar()->showMessage(m_store.statusText()); });
    connect(&store, &SpreadsheetStore::hasActiveDocumentChanged, this, &StartWindow::showDocument);
    connect(&store, &SpreadsheetStore::workbookChanged, this, &StartWindow::showDocument);
    connect(&store, &SpreadsheetStore::alertMessageChanged, this, &StartWindow::showAlert);
    m_importProgress = new QProgressBar(this);
    m_importProgress->setMaximumWidth(240);
    statusBar()->addPermanentWidget(m_importProgress);
    connect(&store.projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, this,
        &StartWindow::showImportProgress);

    // The signals report later changes, so the present state is drawn once here; the last call
    // shows a message set before this window existed.
    reloadItems();
    showImportProgress();
    showDocument();
    statusBar()->showMessage(store.statusText());
    showAlert();
}

void StartWindow::reloadItems()
{
    // clear() deletes the row objects, so no QListWidgetItem pointer may be kept across a reload.
    m_list->clear();
    const QList<StartScreenItem> items = m_store.entryOperations().libraryStartScreenItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* row = new QListWidgetItem(items[i].title + QStringLiteral("\n") + items[i].subtitle, m_list);
        row->setData(Qt::UserRole, items[i].id);
    }
}

void StartWindow::showDocument()
{
    const bool open = m_store.hasActiveDocument();
    m_documentLabel->setText(
        open ? QStringLiteral("Open project: ") + m_store.documentTitle() : QStringLiteral("No project open"));
    setWindowTitle(open ? m_store.documentTitle() + QStringLiteral(" - Zavovoz") : QStringLiteral("Zavovoz"));
}

void StartWindow::showImportProgress()
{
    const std::optional<ProjectImportProgress>& progress = m_store.projectLibrary().projectImportProgress();
    m_importProgress->setVisible(progress.has_value());
    if (!progress)
        return;
    m_importProgress->setToolTip(progress->message + QStringLiteral("\n") + progress->detail);
    // Until the writing starts there is no share to show, only that work goes on.
    if (!progress->progress) {
        // An empty range turns the bar into a busy indicator; the 0 to 100 range below ends that
        // once a share is known.
        m_importProgress->setRange(0, 0);
        return;
    }
    m_importProgress->setRange(0, 100);
    m_importProgress->setFormat(progress->title + QStringLiteral(" %p%"));
    // The share is a fraction of 1 and the cast drops decimals: 0.375 gives 37.
    m_importProgress->setValue(int(*progress->progress * 100));
}

void StartWindow::showAlert()
{
    // A copy, since the text is needed after the store's message is cleared. If clearing signals a
    // change, the nested call finds no message and returns.
    const std::optional<QString> message = m_store.alertMessage();
    if (!message)
        return;
    // Shown without a nested event loop, so the store keeps running while the alert is up.
    m_store.setAlertMessage(std::nullopt);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Zavovoz"), *message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void StartWindow::openRow(QListWidgetItem* row)
{
    // The row names its item by id; the list may have changed since it was drawn.
    const QString id = row->data(Qt::UserRole).toString();
    // An id no longer in the library matches nothing, and the activation is dropped.
    for (const StartScreenItem& item : m_store.entryOperations().libraryStartScreenItems()) {
        if (item.id == id) {
            m_store.openStartScreenItem(item);
            return;
        }
    }
}

void StartWindow::requestQuit()
{
    // The window may be gone by the time the callback runs; it then does nothing.
    QPointer<StartWindow> self(this);
    m_termination.requestTermination({ &m_store }, nullptr, [self](bool mayEnd) {
        if (!mayEnd || !self)
            return;
        // Set before quit(), which can send this window a close event: closeEvent then accepts it
        // instead of requesting termination again.
        self->m_mayClose = true;
        QApplication::quit();
    });
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    // Closing the only window is quitting: the saves are flushed first, and a store that
    // cannot save keeps the window open.
    if (m_mayClose) {
        event->accept();
        return;
    }
    // The answer may come later, so this close is turned down for now; if termination is refused,
    // the flag stays false and the next close asks again.
    event->ignore();
    requestQuit();
}

} // namespace zavovoz
