#include "AutomationChat/ZadAutomationProposalCard.h"

#include "AutomationChat/ZadChatParts.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/ZadMark.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr qreal cornerRadius = 8;

QWidget* summaryRow(const QString& symbol, ColorToken color, const QString& title, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(ZadChatParts::symbolColumn(symbol, 12, color, 16, 2, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new SheetLabel(title.toUpper(), ZadChatParts::rowTitleFont, DesignTokens::textTertiary, row));
    texts->addWidget(ZadChatParts::wrappingText(text.isEmpty() ? ZadAutomationProposalCard::emptySummaryText() : text,
        DesignTokens::chatFont, DesignTokens::textPrimary, row));
    layout->addLayout(texts, 1);
    return row;
}

QWidget* notesBlock(const QString& symbol, ColorToken color, const QStringList& notes, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);
    // The line lies over the notes' top padding: its top edge is 4 above the first note.
    auto* divider = new HairlineDivider(block);
    layout->addWidget(divider);
    layout->addSpacing(4 - divider->height());
    auto* rows = new QVBoxLayout;
    rows->setSpacing(4);
    layout->addLayout(rows);
    for (const QString& note : notes) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(ZadChatParts::symbolColumn(symbol, 11, color, 16, 1, block), 0, Qt::AlignTop);
        row->addWidget(
            ZadChatParts::wrappingText(note, DesignTokens::captionFont, DesignTokens::textSecondary, block), 1);
        rows->addLayout(row);
    }
    return block;
}

} // namespace

ZadAutomationProposalCard::ZadAutomationProposalCard(
    const ZadAutomationProposal& proposal, bool isBusy, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(8);
    auto* mark = new ZadMark(DesignTokens::textPrimary, DesignTokens::assistantMark, DesignTokens::white, m_header);
    mark->setFixedSize(18, 18);
    header->addWidget(mark);
    auto* name = new SheetLabel(proposal.name, DesignTokens::chatMediumFont, DesignTokens::textPrimary, m_header);
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    header->addWidget(name, 1);
    layout->addWidget(m_header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    body->addWidget(summaryRow(
        QStringLiteral("bolt.fill"), DesignTokens::plum, QStringLiteral("Trigger"), proposal.triggerSummary, this));
    for (const QString& action : proposal.actionSummaries)
        body->addWidget(summaryRow(
            QStringLiteral("arrow.turn.down.right"), DesignTokens::green, QStringLiteral("Actions"), action, this));
    if (!proposal.assumptions.isEmpty())
        body->addWidget(
            notesBlock(QStringLiteral("info.circle"), DesignTokens::textTertiary, proposal.assumptions, this));
    if (!proposal.warnings.isEmpty())
        body->addWidget(
            notesBlock(QStringLiteral("exclamationmark.triangle"), DesignTokens::peach, proposal.warnings, this));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    m_apply = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Apply"), this);
    m_apply->setSymbol(QStringLiteral("checkmark"));
    m_refine = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Refine"), this);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_refine);
    buttons->addStretch(1);
    body->addLayout(buttons);
    layout->addLayout(body);

    connect(m_apply, &SheetButton::clicked, this, &ZadAutomationProposalCard::applyRequested);
    connect(m_refine, &SheetButton::clicked, this, &ZadAutomationProposalCard::refineRequested);
    setBusy(isBusy);
}

void ZadAutomationProposalCard::setBusy(bool busy)
{
    m_apply->setEnabled(!busy);
    m_refine->setEnabled(!busy);
}

void ZadAutomationProposalCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = KitShapes::roundedRect(bounds, cornerRadius);
    painter.fillPath(outline, DesignTokens::appBackground.resolved());
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(0, 0, width(), m_header->height()), DesignTokens::assistantBubble.resolved());
    painter.restore();
    painter.setPen(QPen(DesignTokens::plum.withOpacity(0.45).resolved(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

} // namespace zavovoz
