#pragma once
// The application's one window: the projects of the library as a list, the open project's
// name, the store's status line and the progress of a project being made from a file. Opening a row goes through the
// store; closing the window runs the application's quit sequence and stays open when a store refuses. Owned by main();
// main thread only. The store and the quit coordinator outlive it.

#include <QMainWindow>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;

namespace zavovoz {

class ApplicationTermination;
class SpreadsheetStore;

class StartWindow : public QMainWindow {
    Q_OBJECT
public:
    StartWindow(SpreadsheetStore& store, ApplicationTermination& termination, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void reloadItems();
    void showDocument();
    void showImportProgress();
    void showAlert();
    void openRow(QListWidgetItem* row);
    void requestQuit();

    SpreadsheetStore& m_store;
    ApplicationTermination& m_termination;
    QLabel* m_documentLabel = nullptr;
    QListWidget* m_list = nullptr;
    QProgressBar* m_importProgress = nullptr;
    bool m_mayClose = false;
};

} // namespace zavovoz
