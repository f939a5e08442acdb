#include "StartScreen/SavedSpreadsheetsList.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "StartScreen/SavedSpreadsheetRow.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace zavovoz {

SavedSpreadsheetsList::SavedSpreadsheetsList(QList<StartScreenItem> items, std::optional<QUuid> openingProjectID,
    ItemAction openAction, ItemAction deleteAction, ItemAction retryAction, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_openingProjectID(std::move(openingProjectID))
    , m_openAction(std::move(openAction))
    , m_deleteAction(std::move(deleteAction))
    , m_retryAction(std::move(retryAction))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QLatin1String(accessibilityIdentifier));
    setAccessibleName(QStringLiteral("Projects"));
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(8);
    m_layout->setAlignment(Qt::AlignTop);
    rebuildRows();
    Appearance::repaintOnChange(this);
}

SavedSpreadsheetsList::~SavedSpreadsheetsList() { closeConfirmation(); }

void SavedSpreadsheetsList::setItems(const QList<StartScreenItem>& items)
{
    if (items == m_items)
        return;
    m_items = items;
    rebuildRows();
}

void SavedSpreadsheetsList::setOpeningProjectID(const std::optional<QUuid>& openingProjectID)
{
    if (openingProjectID == m_openingProjectID)
        return;
    m_openingProjectID = openingProjectID;
    rebuildRows();
}

void SavedSpreadsheetsList::rebuildRows()
{
    for (SavedSpreadsheetRow* row : std::as_const(m_rows)) {
        // Possibly from one of the row's own clicks: it leaves the list now and goes later.
        m_layout->removeWidget(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    m_rows.clear();
    const bool isOpenDisabled = m_openingProjectID.has_value();
    for (const StartScreenItem& item : std::as_const(m_items)) {
        const auto projectID = projectIdentifier(item);
        const bool isOpening = projectID && m_openingProjectID && *projectID == *m_openingProjectID;
        auto* row = new SavedSpreadsheetRow(
            item, isOpening, isOpenDisabled, m_openAction,
            [this](const StartScreenItem& requested) { requestDeletion(requested); }, m_retryAction, this);
        m_layout->addWidget(row);
        m_rows.append(row);
    }
    // A row made under a resting pointer learns of it only at the next move.
    for (SavedSpreadsheetRow* row : std::as_const(m_rows)) {
        if (row->underMouse())
            QCoreApplication::postEvent(row, new QEnterEvent({}, {}, {}));
    }
}

std::optional<QUuid> SavedSpreadsheetsList::projectIdentifier(const StartScreenItem& item)
{
    if (item.source.kind == StartScreenItem::Source::Kind::file)
        return std::nullopt;
    return item.source.id;
}

QString SavedSpreadsheetsList::deletionMessage(const StartScreenItem& item)
{
    const QString quoted = u'"' + item.title + u'"';
    switch (item.source.kind) {
    case StartScreenItem::Source::Kind::zavovozCloud:
        return QStringLiteral("This permanently removes ") + quoted
            + QStringLiteral(" and its saved tables, records, and views from Zavovoz Cloud.");
    case StartScreenItem::Source::Kind::project:
        return QStringLiteral("This permanently removes ") + quoted
            + QStringLiteral(" and its saved tables, records, and views from this computer.");
    case StartScreenItem::Source::Kind::file:
        return QStringLiteral("This removes ") + quoted + QStringLiteral(" from recent projects.");
    }
    return {};
}

QString SavedSpreadsheetsList::deletionButtonTitle(const StartScreenItem& item)
{
    switch (item.source.kind) {
    case StartScreenItem::Source::Kind::zavovozCloud:
        return QStringLiteral("Delete from Zavovoz Cloud");
    case StartScreenItem::Source::Kind::project:
        return QStringLiteral("Delete from This Computer");
    case StartScreenItem::Source::Kind::file:
        return QStringLiteral("Remove from Recents");
    }
    return {};
}

void SavedSpreadsheetsList::requestDeletion(const StartScreenItem& item)
{
    if (!SavedSpreadsheetRow::acceptsDeletion(item))
        return;
    closeConfirmation();
    m_projectPendingDeletion = item;
    m_isConfirmingProjectDeletion = true;

    // Window-modal and opened without a nested loop, so the list (and a test) keeps running.
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Delete project?"), deletionMessage(item), QMessageBox::NoButton, this);
    box->setObjectName(QLatin1String(deleteConfirmationIdentifier));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* destroy = box->addButton(deletionButtonTitle(item), QMessageBox::DestructiveRole);
    destroy->setObjectName(QStringLiteral("start-screen-delete-project-confirm"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("start-screen-delete-project-cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, destroy] {
        if (m_confirmation != box)
            return;
        // Only the destructive button deletes; Cancel, Escape and closing the box leave
        // nothing pending.
        if (box->clickedButton() == destroy)
            confirmDeletion();
        else
            cancelDeletion();
    });
    m_confirmation = box;
    box->open();
}

void SavedSpreadsheetsList::confirmDeletion()
{
    // The item captured at the request, even when the rows changed meanwhile.
    const std::optional<StartScreenItem> pending = m_projectPendingDeletion;
    m_projectPendingDeletion.reset();
    m_isConfirmingProjectDeletion = false;
    m_confirmation = nullptr;
    if (pending && m_deleteAction)
        m_deleteAction(*pending);
}

void SavedSpreadsheetsList::cancelDeletion()
{
    m_projectPendingDeletion.reset();
    m_isConfirmingProjectDeletion = false;
    m_confirmation = nullptr;
}

void SavedSpreadsheetsList::closeConfirmation()
{
    if (QMessageBox* box = m_confirmation) {
        m_confirmation = nullptr;
        box->disconnect(this);
        box->close();
    }
}

void SavedSpreadsheetsList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, DesignTokens::secondaryBackground.resolved());
}

} // namespace zavovoz
