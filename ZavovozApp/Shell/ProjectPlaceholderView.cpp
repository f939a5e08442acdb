#include "Shell/ProjectPlaceholderView.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Lifecycle/EntryOperations.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zavovoz {

ProjectPlaceholderView::ProjectPlaceholderView(SpreadsheetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* layout = new QVBoxLayout(this);
    m_documentLabel = new QLabel(this);
    layout->addWidget(m_documentLabel);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("start-screen-projects"));
    layout->addWidget(m_list);
    auto* statusRow = new QHBoxLayout();
    m_statusLabel = new QLabel(this);
    statusRow->addWidget(m_statusLabel, 1);
    m_importProgress = new QProgressBar(this);
    m_importProgress->setMaximumWidth(240);
    statusRow->addWidget(m_importProgress);
    layout->addLayout(statusRow);

    connect(m_list, &QListWidget::itemActivated, this, &ProjectPlaceholderView::openRow);
    connect(&store.projectLibrary(), &ProjectLibraryModel::libraryProjectsChanged, this,
        &ProjectPlaceholderView::reloadItems);
    connect(
        &store, &SpreadsheetStore::statusTextChanged, this, [this] { m_statusLabel->setText(m_store.statusText()); });
    connect(&store, &SpreadsheetStore::hasActiveDocumentChanged, this, &ProjectPlaceholderView::showDocument);
    connect(&store, &SpreadsheetStore::workbookChanged, this, &ProjectPlaceholderView::showDocument);
    connect(&store, &SpreadsheetStore::alertMessageChanged, this, &ProjectPlaceholderView::showAlert);
    connect(&store.projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, this,
        &ProjectPlaceholderView::showImportProgress);

    reloadItems();
    showImportProgress();
    showDocument();
    m_statusLabel->setText(store.statusText());
    showAlert();
}

void ProjectPlaceholderView::reloadItems()
{
    m_list->clear();
    const QList<StartScreenItem> items = m_store.entryOperations().libraryStartScreenItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* row = new QListWidgetItem(items[i].title + QStringLiteral("\n") + items[i].subtitle, m_list);
        row->setData(Qt::UserRole, items[i].id);
    }
}

void ProjectPlaceholderView::showDocument()
{
    const bool open = m_store.hasActiveDocument();
    m_documentLabel->setText(
        open ? QStringLiteral("Open project: ") + m_store.documentTitle() : QStringLiteral("No project open"));
}

void ProjectPlaceholderView::showImportProgress()
{
    const std::optional<ProjectImportProgress>& progress = m_store.projectLibrary().projectImportProgress();
    m_importProgress->setVisible(progress.has_value());
    if (!progress)
        return;
    m_importProgress->setToolTip(progress->message + QStringLiteral("\n") + progress->detail);
    // Until the writing starts there is no share to show, only that work goes on.
    if (!progress->progress) {
        m_importProgress->setRange(0, 0);
        return;
    }
    m_importProgress->setRange(0, 100);
    m_importProgress->setFormat(progress->title + QStringLiteral(" %p%"));
    m_importProgress->setValue(int(*progress->progress * 100));
}

void ProjectPlaceholderView::showAlert()
{
    const std::optional<QString> message = m_store.alertMessage();
    if (!message)
        return;
    // Shown without a nested event loop, so the store keeps running while the alert is up.
    m_store.setAlertMessage(std::nullopt);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Zavovoz"), *message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ProjectPlaceholderView::openRow(QListWidgetItem* row)
{
    // The row names its item by id; the list may have changed since it was drawn.
    const QString id = row->data(Qt::UserRole).toString();
    for (const StartScreenItem& item : m_store.entryOperations().libraryStartScreenItems()) {
        if (item.id == id) {
            m_store.openStartScreenItem(item);
            return;
        }
    }
}

} // namespace zavovoz
