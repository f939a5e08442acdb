#include "Workspace/Banners/ZavovozCloudBanners.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"

namespace zavovoz {
namespace {

QWidget* smallSpinner()
{
    auto* spinner = new SheetProgressSpinner;
    spinner->setObjectName(QStringLiteral("banner-progress"));
    spinner->setFixedWidth(18);
    return spinner;
}

} // namespace

ZavovozCloudEditLockBanner::ZavovozCloudEditLockBanner(const CloudEditLockBannerValues& values,
    std::function<void()> refreshAction, std::function<void()> takeOverAction, QWidget* parent)
    : CloudStatusBanner(QString::fromLatin1(identifier),
        CloudStatusBannerRules::editLockSymbol(values.lock.hasExpired()), DesignTokens::plum,
        CloudStatusBannerRules::editLockMessage(values.lock, values.lock.hasExpired()), {}, parent)
{
    // The holder's name is shown as it is, never taken for markup.
    titleLabel()->setTextFormat(Qt::PlainText);
    if (values.isTakingOver)
        addToButtonRow(smallSpinner());
    m_refresh = addButton(QStringLiteral("Refresh"), ButtonKind::secondary, std::move(refreshAction));
    if (values.canTakeOver) {
        m_takeOver = addButton(QStringLiteral("Take over editing"), ButtonKind::primary, std::move(takeOverAction));
        m_takeOver->setEnabled(!values.isTakingOver);
    }
}

ZavovozCloudConflictBanner::ZavovozCloudConflictBanner(const ZavovozCloudConflictState& conflict,
    std::function<void()> refreshAction, std::function<void()> keepLocalCopyAction, QWidget* parent)
    : CloudStatusBanner(QString::fromLatin1(identifier), QStringLiteral("icloud.and.arrow.down"), DesignTokens::plum,
        CloudStatusBannerRules::conflictTitle(), CloudStatusBannerRules::conflictDetail(), parent)
{
    if (conflict.isResolving) {
        addToButtonRow(smallSpinner());
        auto* resolving
            = new SheetLabel(QStringLiteral("Resolving..."), DesignTokens::captionFont, DesignTokens::textSecondary);
        resolving->setObjectName(QStringLiteral("banner-resolving"));
        addToButtonRow(resolving);
    }
    m_keepLocalCopy
        = addButton(QStringLiteral("Keep local copy"), ButtonKind::secondary, std::move(keepLocalCopyAction));
    m_refresh = addButton(QStringLiteral("Refresh"), ButtonKind::primary, std::move(refreshAction));
    m_keepLocalCopy->setEnabled(!conflict.isResolving);
    m_refresh->setEnabled(!conflict.isResolving);
}

QString ZavovozCloudAuthenticationPausedBanner::recoveryCopyLabel()
{
    return QStringLiteral("Save Recovery Copy On This Computer");
}

ZavovozCloudAuthenticationPausedBanner::ZavovozCloudAuthenticationPausedBanner(bool hasUnsavedChanges,
    std::function<void()> signInAction, std::function<void()> recoveryCopyAction, QWidget* parent)
    : CloudStatusBanner(QString::fromLatin1(identifier), QStringLiteral("person.crop.circle.badge.exclamationmark"),
        DesignTokens::peach, CloudStatusBannerRules::authenticationPausedTitle(),
        CloudStatusBannerRules::authenticationPausedDetail(hasUnsavedChanges), parent)
{
    if (hasUnsavedChanges)
        m_recoveryCopy = addButton(recoveryCopyLabel(), ButtonKind::secondary, std::move(recoveryCopyAction));
    m_signIn = addButton(QStringLiteral("Sign In"), ButtonKind::primary, std::move(signInAction));
}

} // namespace zavovoz
