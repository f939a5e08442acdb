#include "StartScreen/StartCloudStatusControl.h"

#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"
#include "StartScreen/StartScreenTheme.h"

#include <QHBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

StartCloudStatusControl::StartCloudStatusControl(
    const StartScreenCloudStatus& status, std::function<void()> setupAction, QWidget* parent)
    : StartCardSurface(parent)
    , m_config(configuration(status))
{
    setObjectName(QStringLiteral("start-screen-cloud-connection-chip"));
    if (!m_config) {
        hide();
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(5);
    auto* icon = new SafeSymbol(m_config->icon, {}, this);
    icon->setGlyphSize(13);
    icon->setColor(m_config->tint);
    auto* title = new SheetLabel(m_config->title, labelFont, m_config->tint, this);
    passPointerThrough(icon);
    passPointerThrough(title);
    row->addWidget(icon);
    row->addWidget(title);
    setMinimumHeight(28);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(m_config->help);
    setAccessibleName(m_config->help);
    connect(this, &QAbstractButton::clicked, this, [setupAction] {
        if (setupAction)
            setupAction();
    });
}

std::optional<StartCloudStatusControl::Config> StartCloudStatusControl::configuration(
    const StartScreenCloudStatus& status)
{
    const auto help = [&](const char* fallback) {
        const QString trimmed = status.message.trimmed();
        return trimmed.isEmpty() ? QString::fromLatin1(fallback) : trimmed;
    };
    switch (status.kind) {
    case StartScreenCloudStatus::Kind::connected:
    case StartScreenCloudStatus::Kind::checking:
        return std::nullopt;
    case StartScreenCloudStatus::Kind::signedOut:
        return Config { status.buttonTitle.value_or(QStringLiteral("Sign in")), QStringLiteral("person.crop.circle"),
            accent, help("Sign in to Zavovoz Cloud") };
    case StartScreenCloudStatus::Kind::setupRequired:
        return Config { status.buttonTitle.value_or(QStringLiteral("Set up Cloud")),
            QStringLiteral("cloud.badge.gearshape"), accent, help("Set up Zavovoz Cloud") };
    case StartScreenCloudStatus::Kind::unavailable:
        return Config { QStringLiteral("Cloud unavailable"), QStringLiteral("exclamationmark.icloud"), orange,
            help("Retry Zavovoz Cloud") };
    }
    return std::nullopt;
}

ColorToken StartCloudStatusControl::fill(State state) const
{
    return m_config ? m_config->tint.withOpacity(state == State::hovered ? 0.16 : 0.10) : ColorToken::clear();
}

ColorToken StartCloudStatusControl::outline(State state) const
{
    return m_config ? m_config->tint.withOpacity(state == State::hovered ? 0.40 : 0.24) : ColorToken::clear();
}

} // namespace zavovoz
