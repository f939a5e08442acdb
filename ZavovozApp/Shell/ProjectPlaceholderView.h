#pragma once
// What a project window shows until the main window exists: the projects of the library as a
// list, the open project's name, the store's status line and the progress of a project being
// made from a file. Opening a row goes through the store.
// Owned by its project window; main thread only. The store outlives it.

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;

namespace zavovoz {

class SpreadsheetStore;

class ProjectPlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectPlaceholderView(SpreadsheetStore& store, QWidget* parent = nullptr);

private:
    void reloadItems();
    void showDocument();
    void showImportProgress();
    void showAlert();
    void openRow(QListWidgetItem* row);

    SpreadsheetStore& m_store;
    QLabel* m_documentLabel = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_importProgress = nullptr;
};

} // namespace zavovoz
