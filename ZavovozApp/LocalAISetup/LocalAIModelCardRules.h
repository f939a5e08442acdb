#pragma once
// What a model card draws and offers for its inputs: the status badge, whether the ratings
// show, the progress texts, the detail line, the summary read to assistive technology, and
// the controls of the actions row with their titles, tooltips and menu items. Pure; any
// thread.

#include "DesignSystem/ColorToken.h"
#include "LocalAISetup/LocalAIModelCardInputs.h"

#include <QList>
#include <QString>

#include <optional>

namespace zavovoz {

enum class LocalAIModelCardControl { cancel, tryAgain, activeBadge, use, install, optionsMenu };

class LocalAIModelCardRules {
public:
    struct Badge {
        QString text;
        ColorToken textColor;
        ColorToken fill;
    };

    // The line under the title and ratings when no progress shows: a plain text, the
    // incompatibility reason after an "xmark", or the compatibility row.
    struct Detail {
        enum class Kind { text, reason, compatibility };
        Kind kind = Kind::text;
        QString text;
        ColorToken color;
        int maximumLines = 1;
        // The compatibility row: the size text (none without a size label), then a symbol and
        // a text in one colour.
        std::optional<QString> sizeText;
        QString symbol;
        qreal symbolSize = 9;
    };

    struct MenuItem {
        enum class Kind { unload, remove };
        Kind kind;
        QString title;
    };

    static bool isInProgress(const LocalAIModelCardInputs& card) { return card.installState.isInProgress(); }
    static bool isFailedDownload(const LocalAIModelCardInputs& card);
    static bool isSystemEntry(const LocalAIModelCardInputs& card);
    // Opacity 1 when the entry looks usable, else 0.55.
    static qreal usableOpacity(const LocalAIModelCardInputs& card);
    // The progress block replaces the ratings and the detail line.
    static bool showsProgress(const LocalAIModelCardInputs& card);
    static bool showsRatings(const LocalAIModelCardInputs& card);

    static Badge badge(const LocalAIModelCardInputs& card);
    // progress x 100 rounded half away from zero, then "%"; a value that is no finite
    // fraction is clamped to 0...1 first.
    static QString percentText(double progress);
    // The downloaded count, then " of " and the total when there is one (1000-based units).
    static QString byteText(qint64 downloadedBytes, std::optional<qint64> totalBytes);
    static QString fileSizeText(qint64 bytes);
    // The caption beside the spinner of the checking and validating states; empty otherwise.
    static QString preparingText(ModelInstallState::Case stateCase);
    static Detail detail(const LocalAIModelCardInputs& card);
    static QString accessibilitySummary(const LocalAIModelCardInputs& card);
    // "Intelligence 4 of 5".
    static QString ratingLabel(const QString& label, int rating);

    static QList<LocalAIModelCardControl> controls(const LocalAIModelCardInputs& card);
    static QString installTitle(const LocalAIModelCardInputs& card);
    // Use and Install wait while any install is in progress.
    static bool isUseOrInstallEnabled(const LocalAIModelCardInputs& card) { return !isInProgress(card); }
    static QString tooltip(const LocalAIModelCardInputs& card, LocalAIModelCardControl control);
    static QList<MenuItem> menuItems(const LocalAIModelCardInputs& card);
};

} // namespace zavovoz
