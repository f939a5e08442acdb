// Gallery pages of the design tokens: colours, type scale and the automatic tint palette.
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Gallery/GalleryPageBuilder.h"
#include "DesignSystem/SheetLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace zavovoz::gallery {

namespace {

// A token's colour over a hairline frame, so light fills stay visible.
class TokenSample : public QWidget {
public:
    TokenSample(ColorToken token, QString caption)
        : token_(token)
        , caption_(std::move(caption))
    {
        setFixedSize(96, 58);
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0.5, 0.5, width() - 1, 34);
        QPainterPath path;
        path.addRoundedRect(box, DesignTokens::cornerRadius, DesignTokens::cornerRadius);
        painter.fillPath(path, token_.resolved());
        painter.setPen(QPen(DesignTokens::border.resolved(), 1));
        painter.drawPath(path);
        painter.setPen(DesignTokens::textSecondary.resolved());
        painter.setFont(DesignTokens::captionFont.font());
        painter.drawText(QRectF(0, 38, width(), 20), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }

private:
    ColorToken token_;
    QString caption_;
};

GalleryPageContent buildColours()
{
    using T = DesignTokens;
    GalleryPageBuilder page;
    struct Named {
        const char* name;
        ColorToken token;
    };
    const QList<QList<Named>> rows = {
        { { "appBackground", T::appBackground }, { "sidebarBackground", T::sidebarBackground },
            { "secondaryBackground", T::secondaryBackground }, { "hoverFill", T::hoverFill },
            { "pressedFill", T::pressedFill }, { "neutralFill", T::neutralFill } },
        { { "warmFill", T::warmFill }, { "assistantBubble", T::assistantBubble }, { "inverseFill", T::inverseFill },
            { "border", T::border }, { "controlBorder", T::controlBorder }, { "borderStrong", T::borderStrong } },
        { { "textPrimary", T::textPrimary }, { "textSecondary", T::textSecondary }, { "textTertiary", T::textTertiary },
            { "blue", T::blue }, { "blueSoft", T::blueSoft }, { "blueMedium", T::blueMedium } },
        { { "green", T::green }, { "plum", T::plum }, { "plumDeep", T::plumDeep }, { "gold", T::gold },
            { "tintBlue", T::tintBlue }, { "tintAmber", T::tintAmber } },
        { { "tintRose", T::tintRose }, { "coral", T::coral }, { "peach", T::peach }, { "yellow", T::yellow },
            { "yellowHighlight", T::yellowHighlight }, { "shadow", T::shadow } },
        { { "brandYellow", T::brandYellow }, { "brandYellowPressed", T::brandYellowPressed }, { "onBrand", T::onBrand },
            { "assistantMark", T::assistantMark }, { "white", T::white } },
    };
    page.section(QStringLiteral("Colour tokens"));
    int index = 0;
    for (const auto& row : rows) {
        QList<QWidget*> samples;
        for (const auto& named : row)
            samples.append(new TokenSample(named.token, QString::fromLatin1(named.name)));
        page.row(QStringLiteral("Set %1").arg(++index), samples);
    }
    page.section(QStringLiteral("Automatic tint palette"));
    QList<QWidget*> tints;
    for (size_t position = 0; position < T::automaticTintPalette().size(); ++position)
        tints.append(new TokenSample(T::automaticTintPalette()[position], QStringLiteral("position %1").arg(position)));
    page.row(QStringLiteral("Positions"), tints);
    QList<QWidget*> chips;
    for (const SelectOptionColorID color : allSelectOptionColorIDs())
        chips.append(new TokenSample(T::selectOptionChipColor(color, std::nullopt, {}), title(color)));
    page.row(QStringLiteral("Chip fills"), chips);
    return page.take();
}

GalleryPageContent buildTypeScale()
{
    using T = DesignTokens;
    GalleryPageBuilder page;
    struct Named {
        const char* name;
        FontToken font;
    };
    const Named fonts[] = {
        { "displayFont 32 semibold", T::displayFont },
        { "heroTitleFont 24 semibold", T::heroTitleFont },
        { "pageTitleFont 22 semibold", T::pageTitleFont },
        { "sectionTitleFont 18 semibold", T::sectionTitleFont },
        { "datePickerTitleFont 17 semibold", T::datePickerTitleFont },
        { "headlineFont 16 semibold", T::headlineFont },
        { "emphasisFont 16 medium", T::emphasisFont },
        { "bodyFont 14", T::bodyFont },
        { "bodyMediumFont 14 medium", T::bodyMediumFont },
        { "inputFont 14", T::inputFont },
        { "chatFont 13", T::chatFont },
        { "chatMediumFont 13 medium", T::chatMediumFont },
        { "captionFont 12", T::captionFont },
        { "captionMediumFont 12 medium", T::captionMediumFont },
        { "buttonFont 12 medium", T::buttonFont },
    };
    page.section(QStringLiteral("Type scale"));
    for (const auto& named : fonts) {
        page.row(QString::fromLatin1(named.name),
            { new SheetLabel(QStringLiteral("Quarterly sales by region"), named.font, T::textPrimary) });
    }
    return page.take();
}

const GalleryRegistration colours(QStringLiteral("tokens-colours"), 10, &buildColours);
const GalleryRegistration typeScale(QStringLiteral("tokens-type"), 11, &buildTypeScale);

} // namespace

} // namespace zavovoz::gallery
