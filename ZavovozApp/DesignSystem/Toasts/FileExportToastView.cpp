/*
 * Shows one export state at a time by rebuilding the whole row whenever the content differs. The
 * icon, message and button pointers are therefore good only until the next change of content, and
 * callers should fetch them again after setContent.
 */
#include "DesignSystem/Toasts/FileExportToastView.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/ToastLayout.h"

#include <QHBoxLayout>

namespace zavovoz {

FileExportToastView::FileExportToastView(const Content& content, std::function<void()> revealAction, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_revealAction(std::move(revealAction))
{
    setObjectName(QStringLiteral("file-export-toast"));
    m_row = ToastLayout::makePanel(this, 560);
    rebuild();
}

void FileExportToastView::setContent(const Content& content)
{
    // Equal content keeps the current widgets, so a repeated progress report does not replace a
    // turning spinner.
    if (content == m_content)
        return;
    m_content = content;
    rebuild();
}

void FileExportToastView::rebuild()
{
    LayoutClearing::clear(*m_row, LayoutClearing::Widgets::deleteNow);
    // Reset here because the early return below makes no new button, and revealButton() must not
    // hand out the one from the previous row.
    m_reveal = nullptr;
    // The null colour is what selects the spinner; the symbol name counts only once the export is
    // done.
    m_icon = ToastLayout::icon(
        QStringLiteral("checkmark.circle"), m_content.exported ? &DesignTokens::green : nullptr, this);
    m_row->addWidget(m_icon);
    m_message = ToastLayout::message(m_content.message, this);
    m_row->addWidget(m_message, 1);
    setAccessibleName(m_message->text());
    // A child created after its parent is on screen stays hidden until it is shown explicitly.
    m_icon->setVisible(true);
    m_message->setVisible(true);
    if (!m_content.canReveal)
        return;
    m_row->addSpacing(8);
    // The platform's file manager stands in for the one the label names elsewhere.
    m_reveal = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Show in File Manager"), this);
    m_reveal->setSymbol(QStringLiteral("folder"));
    m_reveal->setObjectName(QStringLiteral("show-export-in-finder-button"));
    m_reveal->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a toast built without an action ignores
        // the click.
        if (m_revealAction)
            m_revealAction();
    });
    m_row->addWidget(m_reveal);
    // Shown now rather than at the next turn of the event loop, so the toast lays out whole.
    m_reveal->setVisible(true);
}

} // namespace zavovoz
