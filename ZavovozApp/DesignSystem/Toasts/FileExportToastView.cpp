#include "DesignSystem/Toasts/FileExportToastView.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/ToastLayout.h"

#include <QHBoxLayout>

namespace zavovoz {

FileExportToastView::FileExportToastView(
    const FileExportStatus& status, std::function<void()> revealAction, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_revealAction(std::move(revealAction))
{
    setObjectName(QStringLiteral("file-export-toast"));
    m_row = ToastLayout::makePanel(this, 560);
    rebuild();
}

void FileExportToastView::setStatus(const FileExportStatus& status)
{
    if (status == m_status)
        return;
    m_status = status;
    rebuild();
}

QString FileExportToastView::messageText(const FileExportStatus& status)
{
    if (status.phase == FileExportStatus::Phase::exported)
        return QStringLiteral("Exported ") + status.fileName;
    return QStringLiteral("Exporting ") + status.fileName + QStringLiteral("...");
}

void FileExportToastView::rebuild()
{
    LayoutClearing::clear(*m_row, LayoutClearing::Widgets::deleteNow);
    m_reveal = nullptr;
    const bool exported = m_status.phase == FileExportStatus::Phase::exported;
    m_icon = ToastLayout::icon(QStringLiteral("checkmark.circle"), exported ? &DesignTokens::green : nullptr, this);
    m_row->addWidget(m_icon);
    m_message = ToastLayout::message(messageText(m_status), this);
    m_row->addWidget(m_message, 1);
    setAccessibleName(m_message->text());
    m_icon->setVisible(true);
    m_message->setVisible(true);
    if (!m_status.canReveal())
        return;
    m_row->addSpacing(8);
    // The platform's file manager stands in for the one the label names elsewhere.
    m_reveal = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Show in File Manager"), this);
    m_reveal->setSymbol(QStringLiteral("folder"));
    m_reveal->setObjectName(QStringLiteral("show-export-in-finder-button"));
    m_reveal->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        if (m_revealAction)
            m_revealAction();
    });
    m_row->addWidget(m_reveal);
    // Shown now rather than at the next turn of the event loop, so the toast lays out whole.
    m_reveal->setVisible(true);
}

} // namespace zavovoz
