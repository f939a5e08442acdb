#include "Workspace/Share/LocalProjectShareSheets.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/LineLimitedText.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {
namespace {

SheetLabel* wrappingLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent)
{
    auto* label = new SheetLabel(text, font, color, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

// A flexible space, then the buttons at their natural width.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

QVBoxLayout* sheetColumn(QWidget* sheet, int spacing)
{
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return column;
}

} // namespace

ShareSheetSurface::ShareSheetSurface(int width, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(width);
    Appearance::repaintOnChange(this);
}

void ShareSheetSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), DesignTokens::appBackground.resolved());
}

QString LocalProjectShareConfirmationSheet::primaryButtonTitle(const ZavovozCloudAccessPolicy& policy)
{
    if (policy.isAccountStatePending() || policy.accountLoadFailedWithoutMessage()
        || policy.accountLoadFailedWithMessage() || policy.isConnectivityUnavailable())
        return QStringLiteral("Move to Cloud");
    if (!policy.account)
        return QStringLiteral("Sign In");
    if (!policy.isAccountReady())
        return QStringLiteral("Finish Setup");
    return QStringLiteral("Move to Cloud");
}

LocalProjectShareConfirmationSheet::LocalProjectShareConfirmationSheet(const QString& projectName,
    const ZavovozCloudAccessPolicy& policy, std::function<void()> confirmAction, std::function<void()> cancelAction,
    QWidget* parent)
    : ShareSheetSurface(width, parent)
    , m_confirm(new SheetButton(SheetButtonVariant::primary, primaryButtonTitle(policy), this))
    , m_cancel(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("local-project-share-confirmation"));
    QVBoxLayout* column = sheetColumn(this, 24);
    // At most two lines; a longer name ends the second one with an ellipsis.
    auto* title = new SheetLabel(LineLimitedText::shownLines(QStringLiteral("Share ") + projectName,
                                     DesignTokens::pageTitleFont.font(), width - 48, 2)
                                     .join(QLatin1Char('\n')),
        DesignTokens::pageTitleFont, DesignTokens::textPrimary, this);
    title->setObjectName(QStringLiteral("share-title"));
    column->addWidget(title);
    auto* message
        = wrappingLabel(policy.localShareMessage(), DesignTokens::bodyFont, DesignTokens::textSecondary, this);
    message->setObjectName(QStringLiteral("share-message"));
    column->addWidget(message);
    auto* hint = new SheetInlineHint(policy.shareStatusHint(), SheetInlineHint::Tone::info, this);
    hint->setObjectName(QStringLiteral("share-status-hint"));
    column->addWidget(hint);
    column->addLayout(buttonRow({ m_cancel, m_confirm }));
    connect(m_cancel, &QAbstractButton::clicked, this, [cancelAction] {
        if (cancelAction)
            cancelAction();
    });
    connect(m_confirm, &QAbstractButton::clicked, this, [confirmAction] {
        if (confirmAction)
            confirmAction();
    });
}

LocalProjectShareProgressSheet::LocalProjectShareProgressSheet(const QString& title, const QString& message,
    bool showsProgress, std::optional<std::function<void()>> cancelAction, QWidget* parent)
    : ShareSheetSurface(width, parent)
{
    setObjectName(QStringLiteral("local-project-share-progress"));
    QVBoxLayout* column = sheetColumn(this, 16);
    auto* titleLabel = wrappingLabel(title, DesignTokens::pageTitleFont, DesignTokens::textPrimary, this);
    titleLabel->setObjectName(QStringLiteral("share-title"));
    column->addWidget(titleLabel);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    if (showsProgress) {
        auto* spinner = new SheetProgressSpinner(this);
        spinner->setObjectName(QStringLiteral("share-progress"));
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    auto* messageLabel = wrappingLabel(message, DesignTokens::bodyFont, DesignTokens::textSecondary, this);
    messageLabel->setObjectName(QStringLiteral("share-message"));
    row->addWidget(messageLabel, 1, Qt::AlignVCenter);
    column->addLayout(row);
    if (cancelAction) {
        m_cancel = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), this);
        column->addLayout(buttonRow({ m_cancel }));
        connect(m_cancel, &QAbstractButton::clicked, this, [action = *cancelAction] {
            if (action)
                action();
        });
    }
}

LocalProjectShareFailureSheet::LocalProjectShareFailureSheet(
    const QString& message, std::function<void()> dismissAction, QWidget* parent)
    : ShareSheetSurface(width, parent)
    , m_ok(new SheetButton(SheetButtonVariant::outline, QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("local-project-share-failure"));
    QVBoxLayout* column = sheetColumn(this, 16);
    auto* title
        = wrappingLabel(QStringLiteral("Share Project"), DesignTokens::pageTitleFont, DesignTokens::textPrimary, this);
    title->setObjectName(QStringLiteral("share-title"));
    column->addWidget(title);
    auto* hint = new SheetInlineHint(message, SheetInlineHint::Tone::warning, this);
    hint->setObjectName(QStringLiteral("share-failure-hint"));
    column->addWidget(hint);
    column->addLayout(buttonRow({ m_ok }));
    connect(m_ok, &QAbstractButton::clicked, this, [dismissAction] {
        if (dismissAction)
            dismissAction();
    });
}

} // namespace zavovoz
