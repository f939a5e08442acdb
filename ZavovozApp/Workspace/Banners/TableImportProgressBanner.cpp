#include "Workspace/Banners/TableImportProgressBanner.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "StartScreen/ImportProgressContent.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

TableImportProgressBanner::TableImportProgressBanner(SpreadsheetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("table-import-progress-banner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 0);
    connect(&store.projectLibrary(), &ProjectLibraryModel::tableImportProgressChanged, this,
        &TableImportProgressBanner::refresh);
    refresh();
}

void TableImportProgressBanner::refresh()
{
    const std::optional<ProjectImportProgress>& progress = m_store.projectLibrary().tableImportProgress();
    if (!progress) {
        delete m_panel;
        m_panel = nullptr;
        m_content = nullptr;
        m_cancel = nullptr;
        hide();
        return;
    }
    if (!m_panel) {
        auto* inner = new QWidget;
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(16);
        m_content = new ImportProgressContent(*progress, inner);
        row->addWidget(m_content, 1);
        m_cancel = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), inner);
        m_cancel->setObjectName(QStringLiteral("table-import-cancel"));
        m_cancel->setRole(SheetButtonRole::cancel);
        SpreadsheetStore* store = &m_store;
        connect(m_cancel, &SheetButton::clicked, this, [store] { store->creation().cancelImport(); });
        row->addWidget(m_cancel, 0, Qt::AlignVCenter);
        m_panel = new SheetPanelChrome(DesignTokens::appBackground, 6, DesignTokens::border, inner, this);
        layout()->addWidget(m_panel);
    }
    m_content->setProgress(*progress);
    m_cancel->setEnabled(progress->canCancel);
    show();
}

} // namespace zavovoz
