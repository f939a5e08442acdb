#pragma once
// The start screen of a project window with no open project: the first-start page, the loading
// placeholder or the project library, the header bar with the cloud state, the new-project
// menu and the account menu, the templates, import options and Google Sheets import sheets,
// and the window-wide drop target for spreadsheet files. It owns only its view state (which
// sheet is up, the search text, the drop highlight); everything shown comes from the host and
// every action goes back to it. The host calls setInputs() whenever the store's lists or cloud
// state change; the view state survives that. Owned by its Qt parent; main thread; the store
// and the update controller outlive it.

#include "StartScreen/EmptyStateActions.h"
#include "Store/Cloud/StartScreenCloudStatus.h"
#include "Store/Core/StartScreenItem.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLayout;
class QVariantAnimation;

namespace zavovoz {

class GoogleSheetsImportSheet;
class ImportOptionsSheet;
class SpreadsheetStore;
class StartScreenImportProgressOverlay;
class TemplatesSheet;
class UpdateController;

// What the host reads from the store for the start screen, in the host's field order.
struct EmptyStateInputs {
    QList<StartScreenItem> cloudItems;
    QList<StartScreenItem> localItems;
    StartScreenCloudStatus cloudStatus;
    bool isLoading = false;
    std::optional<QUuid> openingProjectID;

    friend bool operator==(const EmptyStateInputs&, const EmptyStateInputs&) = default;
};

class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    enum class Content { firstStart, loading, populated };

    EmptyStateView(SpreadsheetStore& store, UpdateController& updateController, QList<StartScreenItem> cloudItems,
        QList<StartScreenItem> localItems, StartScreenCloudStatus cloudStatus, bool isLoading,
        std::optional<QUuid> openingProjectID, EmptyStateActions actions, QWidget* parent = nullptr);
    ~EmptyStateView() override;

    // The inputs as the store has them now (items, account line, loading flag, opening project).
    static EmptyStateInputs inputsFromStore(SpreadsheetStore& store);

    // A new render from the host; unchanged inputs rebuild nothing.
    void setInputs(const EmptyStateInputs& inputs);
    const EmptyStateInputs& inputs() const { return m_inputs; }
    void setActions(EmptyStateActions actions) { m_actions = std::move(actions); }

    // --- view state ---
    Content content() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool isDropTargeted() const { return m_isDropTargeted; }
    bool isShowingImportOptions() const;
    bool isShowingGoogleSheetsImport() const;
    bool isShowingTemplates() const;
    // The presented sheets (null while closed).
    ImportOptionsSheet* importOptionsSheet() const;
    GoogleSheetsImportSheet* googleSheetsImportSheet() const;
    TemplatesSheet* templatesSheet() const;

    // --- derived at every render ---
    // Seven items or more (cloud and local together).
    static bool isSearchAvailable(qsizetype itemCount);
    // The items whose title or else subtitle holds the trimmed query in any letter case, in
    // their order; every item while fewer than `searchThreshold` exist or the query is blank.
    static QList<StartScreenItem> filteredItems(
        const QList<StartScreenItem>& items, qsizetype itemCount, const QString& searchText);
    static Content chooseContent(bool hasItems, bool isLoading);
    // The file a drop delivers to dropImportAction: a csv, tsv, xlsx or xlsm file (any case).
    static bool isImportableDrop(const QUrl& url);
    static constexpr qsizetype searchThreshold = 7;

    void presentImportOptions();
    void presentGoogleSheetsImport();
    void presentTemplates();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class DropOutline;

    void rebuild();
    QWidget* buildFirstStart();
    QLayout* buildStartSection();
    QLayout* buildTemplatesSection();
    QWidget* buildLoading();
    QWidget* buildPopulated();
    enum class HeaderSearch { absent, shown };
    QWidget* buildHeaderBar(HeaderSearch search);
    QWidget* buildTrailingControls(QWidget* parent);
    QWidget* buildNewProjectMenu(QWidget* parent);
    QWidget* accountMenu(QWidget* parent);
    void refreshBrowser();
    void setDropTargeted(bool targeted);
    void applyHintTint(qreal progress);
    void refreshImportProgress();
    bool isConnected() const;
    qsizetype itemCount() const { return m_inputs.cloudItems.size() + m_inputs.localItems.size(); }

    SpreadsheetStore& m_store;
    UpdateController& m_updateController;
    EmptyStateInputs m_inputs;
    EmptyStateActions m_actions;

    QString m_searchText;
    bool m_isDropTargeted = false;
    QPointer<ImportOptionsSheet> m_importOptions;
    QPointer<GoogleSheetsImportSheet> m_googleSheetsImport;
    QPointer<TemplatesSheet> m_templates;

    QWidget* m_page = nullptr; // the current content, rebuilt when the inputs change
    Content m_pageContent = Content::firstStart; // which content m_page shows
    QWidget* m_browserHost = nullptr; // the populated state's list area, refreshed while searching
    QWidget* m_dropHint = nullptr;
    DropOutline* m_dropOutline = nullptr;
    QVariantAnimation* m_hintTint = nullptr; // the drop hint's way to the accent colour and back
    qreal m_hintTintProgress = 0; // 0 the tertiary text colour, 1 the accent
    StartScreenImportProgressOverlay* m_progressOverlay = nullptr;
};

} // namespace zavovoz
