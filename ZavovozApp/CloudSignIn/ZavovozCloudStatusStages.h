#pragma once
// The stage views of the sign-in sheet: the status disc (a symbol or a spinner on a tinted
// square), the status stage (disc, headline, message, small lines, actions), the connecting
// stage with its slow-connection hint after 10 seconds, and the three-step track. Owned by
// their Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;
class QLabel;

namespace zavovoz {

class SheetButton;

enum class ZavovozCloudStatusTone { brand, success, warning };
enum class ZavovozCloudConnectStage { snag, connecting, ready };

struct ZavovozCloudStatusIcon {
    std::optional<QString> symbol; // none: the spinner
    ZavovozCloudStatusTone tone = ZavovozCloudStatusTone::brand;
    static ZavovozCloudStatusIcon progress() { return {}; }
    static ZavovozCloudStatusIcon named(QString name, ZavovozCloudStatusTone tone) { return { std::move(name), tone }; }
};

namespace cloudStageColors {
inline constexpr ColorToken brandFill = ColorToken::fixed(qRgb(255, 200, 0));
inline constexpr ColorToken brandSymbol = ColorToken::fixed(qRgb(230, 180, 0));
inline constexpr ColorToken success = ColorToken::pair(qRgb(0, 100, 0), qRgb(79, 203, 94));
inline constexpr ColorToken warning = ColorToken::fixed(qRgb(255, 143, 46));
inline constexpr ColorToken primaryText = ColorToken::pair(qRgb(38, 37, 34), qRgb(242, 240, 236));
inline constexpr ColorToken secondaryText = ColorToken::pair(qRgb(94, 91, 86), qRgb(182, 177, 168));
inline constexpr ColorToken tertiaryText = ColorToken::pair(qRgb(145, 141, 134), qRgb(140, 136, 127));
inline constexpr ColorToken trackGrey = ColorToken::pair(qRgb(228, 225, 220), qRgb(53, 51, 46));
inline constexpr ColorToken checkMark = ColorToken::fixed(qRgb(58, 3, 45));
inline constexpr ColorToken sheetBackground = ColorToken::pair(qRgb(250, 249, 247), qRgb(28, 27, 25));
} // namespace cloudStageColors

class ZavovozCloudStatusDisc : public QWidget {
    Q_OBJECT
public:
    explicit ZavovozCloudStatusDisc(ZavovozCloudStatusIcon icon, QWidget* parent = nullptr);
    const ZavovozCloudStatusIcon& icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZavovozCloudStatusIcon m_icon;
    int m_angle = 0;
};

enum class StageTextAlignment { leading, centred };
// A label in a stage colour, repainted with the appearance.
QLabel* cloudStageLabel(const QString& text, qreal size, QFont::Weight weight, ColorToken color,
    StageTextAlignment alignment, QWidget* parent);

class ZavovozCloudStatusStage : public QWidget {
    Q_OBJECT
public:
    // `actions` (may be null) is placed last and taken over.
    ZavovozCloudStatusStage(ZavovozCloudStatusIcon icon, const QString& headline, const QString& message,
        const std::optional<QString>& substatus, const std::optional<QString>& detail, QWidget* actions,
        QWidget* parent = nullptr);
    // The detail line, when shown.
    QLabel* detailLabel() const { return m_detail; }

private:
    QLabel* m_detail = nullptr;
};

class ZavovozCloudConnectingStage : public QWidget {
    Q_OBJECT
public:
    static constexpr int slowConnectionMilliseconds = 10'000;
    ZavovozCloudConnectingStage(const QString& headline, const QString& message,
        const std::optional<QString>& substatus, std::function<void()> onSignOut, QWidget* parent = nullptr);
    bool tooLong() const { return m_tooLong; }
    // Shows the hint now (what the timer does after 10 seconds).
    void markTooLong();

private:
    void rebuild();
    QString m_headline;
    QString m_message;
    std::optional<QString> m_substatus;
    std::function<void()> m_onSignOut;
    bool m_tooLong = false;
    QVBoxLayout* m_layout;
};

class ZavovozCloudStepTrack : public QWidget {
    Q_OBJECT
public:
    explicit ZavovozCloudStepTrack(ZavovozCloudConnectStage stage, QWidget* parent = nullptr);
    ZavovozCloudConnectStage stage() const { return m_stage; }
    void setStage(ZavovozCloudConnectStage stage);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZavovozCloudConnectStage m_stage;
    QVariantAnimation* m_animation;
    qreal m_progress = 1.0;
};

} // namespace zavovoz
