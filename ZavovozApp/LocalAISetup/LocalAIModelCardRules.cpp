/*
 * Derives texts, colours, opacity and controls of a card from its inputs alone, keeping no state
 * between calls. The installer's state reaches every card, so it counts for a card only when that
 * card is the install target. A running or failed install is tested before the lasting facts such
 * as active or installed, which keeps badge, summary and controls in agreement. Most functions are
 * chains in which the first match wins, so the order of their tests is part of the result.
 */
#include "LocalAISetup/LocalAIModelCardRules.h"

#include "DesignSystem/DesignTokens.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zavovoz {

namespace {

using Case = ModelInstallState::Case;

// Without the target test, one download would give every card a "Downloading" badge.
bool isTargetIn(const LocalAIModelCardInputs& card, std::initializer_list<Case> cases)
{
    if (!card.isInstallTarget)
        return false;
    for (const Case stateCase : cases) {
        if (card.installState.stateCase == stateCase)
            return true;
    }
    return false;
}

ColorToken neutralFill(const LocalAIModelCardInputs& card)
{
    // The active card is drawn on the subtle surface, so its badge takes the darker fill.
    return card.isActive ? DesignTokens::hoverFill : DesignTokens::secondaryBackground;
}

} // namespace

// Limited to entries delivered as a file; a failed state on any other entry falls through to its
// usual texts and controls.
bool LocalAIModelCardRules::isFailedDownload(const LocalAIModelCardInputs& card)
{
    return card.isInstallTarget && card.installState.stateCase == Case::failed
        && card.manifest.delivery == LocalModelDelivery::downloadedFile;
}

bool LocalAIModelCardRules::isSystemEntry(const LocalAIModelCardInputs& card)
{
    return card.manifest.delivery == LocalModelDelivery::systemFoundationModel;
}

// For the system entry the availability replaces isCompatible. An unknown or still running check
// counts as usable, so the card is not dimmed before there is an answer.
qreal LocalAIModelCardRules::usableOpacity(const LocalAIModelCardInputs& card)
{
    bool usable = card.isCompatible;
    if (isSystemEntry(card)) {
        usable = !card.availability || *card.availability == AppleIntelligenceAvailability::checking
            || *card.availability == AppleIntelligenceAvailability::available;
    }
    return usable ? 1.0 : 0.55;
}

bool LocalAIModelCardRules::showsProgress(const LocalAIModelCardInputs& card)
{
    return card.isInstallTarget && isInProgress(card);
}

// Progress and failure take the place of the ratings on the card; accessibilitySummary still
// speaks them.
bool LocalAIModelCardRules::showsRatings(const LocalAIModelCardInputs& card)
{
    return !showsProgress(card) && !isFailedDownload(card);
}

// The install phase hides the recommendation: a recommended entry shows "Downloading" while it is
// being fetched. Phases not named here fall through to the recommendation or the manifest's
// descriptor.
LocalAIModelCardRules::Badge LocalAIModelCardRules::badge(const LocalAIModelCardInputs& card)
{
    if (isFailedDownload(card))
        return { QStringLiteral("Download failed"), DesignTokens::coral, DesignTokens::coral.withOpacity(0.14) };
    if (isTargetIn(card, { Case::downloading }))
        return { QStringLiteral("Downloading"), DesignTokens::textSecondary, neutralFill(card) };
    if (isTargetIn(card, { Case::checkingSystem, Case::checkingDiskSpace }))
        return { QStringLiteral("Preparing"), DesignTokens::textSecondary, neutralFill(card) };
    if (isTargetIn(card, { Case::validating }))
        return { QStringLiteral("Validating"), DesignTokens::textSecondary, neutralFill(card) };
    if (card.isRecommended) {
        return { QStringLiteral("Recommended for this computer"), DesignTokens::textPrimary,
            DesignTokens::brandYellow.withOpacity(0.3) };
    }
    return { card.manifest.descriptor, DesignTokens::textSecondary, neutralFill(card) };
}

QString LocalAIModelCardRules::percentText(double progress)
{
    // The finite test must come first, since clamp lets NaN through and converting NaN to int is
    // undefined. NaN and infinity give "0%", 1.2 gives "100%", and 0.125 becomes 12.5 and then
    // "13%".
    const double share = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // std::round rounds halves away from zero.
    return QString::number(static_cast<int>(std::round(share * 100))) + u'%';
}

QString LocalAIModelCardRules::fileSizeText(qint64 bytes)
{
    // Counts in powers of 1000 with one decimal, so 1500000 gives "1.5 MB". The C locale keeps the
    // decimal point independent of the user's settings.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// When the total is not known the text is the downloaded size alone. 1500000 of 4000000 bytes
// gives "1.5 MB of 4.0 MB".
QString LocalAIModelCardRules::byteText(qint64 downloadedBytes, std::optional<qint64> totalBytes)
{
    QString text = fileSizeText(downloadedBytes);
    if (totalBytes)
        text += QStringLiteral(" of ") + fileSizeText(*totalBytes);
    return text;
}

QString LocalAIModelCardRules::preparingText(ModelInstallState::Case stateCase)
{
    switch (stateCase) {
    case Case::checkingSystem:
        return QStringLiteral("Checking this computer...");
    case Case::checkingDiskSpace:
        return QStringLiteral("Checking disk space...");
    case Case::validating:
        return QStringLiteral("Validating model...");
    // The other states have no preparing text; a download shows its bar and figures instead.
    default:
        return {};
    }
}

// Picks the one line under the title, from the most specific cause to the general case. The system
// entry is settled first and returns in each case, so the tests after it concern other entries.
LocalAIModelCardRules::Detail LocalAIModelCardRules::detail(const LocalAIModelCardInputs& card)
{
    Detail line;
    if (isSystemEntry(card)) {
        line.color = DesignTokens::textTertiary;
        if (!card.availability) {
            line.text = QStringLiteral("No download required");
        } else if (*card.availability == AppleIntelligenceAvailability::available) {
            line.text = QStringLiteral("No download · Uses macOS Apple Intelligence");
        } else {
            // Without a message the line stays empty. A check in progress keeps the quiet colour
            // and the default line limit, while a real obstacle is coral and may use two lines.
            line.text = appleIntelligenceUnavailableMessage(*card.availability).value_or(QString());
            if (*card.availability != AppleIntelligenceAvailability::checking) {
                line.color = DesignTokens::coral;
                line.maximumLines = 2;
            }
        }
        return line;
    }
    if (isFailedDownload(card)) {
        line.text = card.installState.message;
        line.color = DesignTokens::coral;
        line.maximumLines = 2;
        return line;
    }
    if (card.incompatibilityReason) {
        line.kind = Detail::Kind::reason;
        line.text = *card.incompatibilityReason;
        line.color = DesignTokens::coral;
        line.symbol = QStringLiteral("xmark");
        return line;
    }
    // Applies to an installed entry that cannot run and whose manifest has a message for it. If
    // one of the three is missing, the compatibility line below is used.
    if (const std::optional<QString> message = card.manifest.unsupportedRuntimeMessage();
        card.isInstalled && !card.canRun && message) {
        line.text = *message;
        line.color = DesignTokens::coral;
        line.maximumLines = 2;
        return line;
    }
    line.kind = Detail::Kind::compatibility;
    // The separator is part of the size text, so it disappears along with an unknown size. A size
    // of "2.5 GB" gives "2.5 GB on disk ·" when installed and "2.5 GB download ·" otherwise.
    if (const std::optional<QString> size = card.manifest.downloadSizeText()) {
        line.sizeText = *size + (card.isInstalled ? QStringLiteral(" on disk") : QStringLiteral(" download"))
            + QStringLiteral(" ·");
    }
    if (card.canRun) {
        line.symbol = QStringLiteral("checkmark");
        line.text = QStringLiteral("Runs on this computer");
        line.color = DesignTokens::green;
    } else {
        line.symbol = QStringLiteral("arrow.down.circle");
        line.symbolSize = 10;
        line.text = QStringLiteral("Can install on this computer");
        line.color = DesignTokens::textTertiary;
    }
    return line;
}

QString LocalAIModelCardRules::ratingLabel(const QString& label, int rating)
{
    return label + u' ' + QString::number(rating) + QStringLiteral(" of 5");
}

// Joins name, at most one status, the recommendation and both ratings, for example "Name,
// installed, Intelligence 4 of 5, Speed 3 of 5". A system entry that matches no earlier status
// gets none, because "not installed" would make no sense for it.
QString LocalAIModelCardRules::accessibilitySummary(const LocalAIModelCardInputs& card)
{
    QStringList parts { card.manifest.displayName };
    if (isFailedDownload(card))
        parts.append(QStringLiteral("download failed"));
    else if (showsProgress(card))
        parts.append(QStringLiteral("downloading"));
    else if (card.isActive)
        parts.append(QStringLiteral("active"));
    else if (card.isInstalled)
        parts.append(QStringLiteral("installed"));
    else if (card.incompatibilityReason)
        parts.append(*card.incompatibilityReason);
    else if (!isSystemEntry(card))
        parts.append(QStringLiteral("not installed"));
    if (card.isRecommended)
        parts.append(QStringLiteral("recommended for this computer"));
    parts.append(ratingLabel(QStringLiteral("Intelligence"), card.manifest.intelligenceRating));
    parts.append(ratingLabel(QStringLiteral("Speed"), card.manifest.speedRating));
    return parts.join(QStringLiteral(", "));
}

// Cancel and Try Again stand alone and come first, so an entry being installed or retried offers
// neither Use nor the menu, even when it is active.
QList<LocalAIModelCardControl> LocalAIModelCardRules::controls(const LocalAIModelCardInputs& card)
{
    using Control = LocalAIModelCardControl;
    if (showsProgress(card))
        return { Control::cancel };
    if (isFailedDownload(card))
        return { Control::tryAgain };
    if (card.isActive) {
        // The menu always offers to remove the download, so it is left out for the system entry,
        // which has no file of its own, and for an entry that is not installed.
        if (!isSystemEntry(card) && card.isInstalled)
            return { Control::activeBadge, Control::optionsMenu };
        return { Control::activeBadge };
    }
    if (isSystemEntry(card)) {
        // An optional without a value never equals a given one, so an unknown availability offers
        // no Use.
        if (card.availability == AppleIntelligenceAvailability::available)
            return { Control::use };
        return {};
    }
    // Reached by entries that are not active. An incompatible one gets no control, whether
    // installed or not.
    if (!card.isCompatible)
        return {};
    if (!card.isInstalled)
        return { Control::install };
    if (card.canRun)
        return { Control::use, Control::optionsMenu };
    // Installed but unable to run: Use is left out, and the menu remains so that the download can
    // be removed.
    return { Control::optionsMenu };
}

QString LocalAIModelCardRules::installTitle(const LocalAIModelCardInputs& card)
{
    if (const std::optional<QString> size = card.manifest.downloadSizeText())
        return QStringLiteral("Install · ") + *size;
    return QStringLiteral("Install");
}

QString LocalAIModelCardRules::tooltip(const LocalAIModelCardInputs& card, LocalAIModelCardControl control)
{
    const QString& name = card.manifest.displayName;
    switch (control) {
    case LocalAIModelCardControl::cancel:
        return QStringLiteral("Stop downloading ") + name + u'.';
    case LocalAIModelCardControl::tryAgain:
        return QStringLiteral("Retry the ") + name + QStringLiteral(" download.");
    case LocalAIModelCardControl::use:
        return QStringLiteral("Make ") + name + QStringLiteral(" the active model.");
    case LocalAIModelCardControl::install:
        return QStringLiteral("Download and install ") + name + u'.';
    case LocalAIModelCardControl::activeBadge:
        return card.activeDetail;
    case LocalAIModelCardControl::optionsMenu:
        return QStringLiteral("Model options");
    }
    return {};
}

// Unload appears first and only while the model is resident; Remove is always there. The caller
// ensures the entry is installed, as controls() lists the menu for installed entries only.
QList<LocalAIModelCardRules::MenuItem> LocalAIModelCardRules::menuItems(const LocalAIModelCardInputs& card)
{
    QList<MenuItem> items;
    if (card.isResident)
        items.append({ MenuItem::Kind::unload, QStringLiteral("Unload from Memory") });
    const std::optional<QString> size = card.manifest.downloadSizeText();
    // The size in brackets is left out when the manifest gives none: "Remove Download (2.5 GB)" or
    // just "Remove Download".
    items.append({ MenuItem::Kind::remove,
        size ? QStringLiteral("Remove Download (") + *size + u')' : QStringLiteral("Remove Download") });
    return items;
}

} // namespace zavovoz
