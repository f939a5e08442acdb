// Gallery page of the buttons: every variant at rest, hovered, pressed and disabled.
#include "DesignSystem/Gallery/GalleryPageBuilder.h"
#include "DesignSystem/SheetButton.h"

namespace zavovoz::gallery {

namespace {

struct VariantSample {
    const char* name;
    SheetButtonVariant variant;
    const char* text;
    const char* symbol;
};

GalleryPageContent buildButtons()
{
    const VariantSample samples[] = {
        { "primary", SheetButtonVariant::primary, "Create table", nullptr },
        { "outline", SheetButtonVariant::outline, "Cancel", nullptr },
        { "link", SheetButtonVariant::link, "Learn more", nullptr },
        { "ghost", SheetButtonVariant::ghost, "Skip", nullptr },
        { "toolbar", SheetButtonVariant::toolbar, "Filter", "slider.horizontal.3" },
        { "icon", SheetButtonVariant::icon, nullptr, "plus" },
        { "inputAccessory", SheetButtonVariant::inputAccessory, nullptr, "xmark" },
        { "plain", SheetButtonVariant::plain, "Cancel", nullptr },
    };
    GalleryPageBuilder page;
    page.section(QStringLiteral("Buttons: at rest, hovered, pressed, disabled"));
    for (const auto& sample : samples) {
        QList<QWidget*> states;
        for (int state = 0; state < 4; ++state) {
            auto* button = new SheetButton(sample.variant, sample.text ? QString::fromLatin1(sample.text) : QString());
            if (sample.symbol)
                button->setSymbol(QString::fromLatin1(sample.symbol));
            if (state == 1)
                page.afterShow([button] { GalleryPageBuilder::hover(button); });
            if (state == 2)
                page.afterShow([button] { GalleryPageBuilder::press(button); });
            if (state == 3)
                button->setEnabled(false);
            states.append(button);
        }
        page.row(QString::fromLatin1(sample.name), states);
    }
    return page.take();
}

const GalleryRegistration buttons(QStringLiteral("buttons"), 20, &buildButtons);

} // namespace

} // namespace zavovoz::gallery
