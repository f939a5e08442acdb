// Gallery page of the inputs: field chromes in both sizes, focused, hovered and disabled,
// the input container with an accessory button, the text area and the titled form field.
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Gallery/GalleryPageBuilder.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetTextArea.h"
#include "DesignSystem/SheetTextFieldChrome.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace zavovoz::gallery {

namespace {

SheetTextFieldChrome* textField(SheetFieldSize size, const QString& text, const QString& placeholder)
{
    auto* field = new SheetTextFieldChrome(size);
    field->lineEdit()->setText(text);
    field->lineEdit()->setPlaceholderText(placeholder);
    field->setFixedWidth(220);
    return field;
}

GalleryPageContent buildFields()
{
    GalleryPageBuilder page;
    page.section(QStringLiteral("Text fields"));
    for (const auto size : { SheetFieldSize::compact, SheetFieldSize::regular }) {
        const QString name
            = size == SheetFieldSize::compact ? QStringLiteral("compact 28") : QStringLiteral("regular 32");
        auto* focused = textField(size, QStringLiteral("Focused"), {});
        auto* disabled = textField(size, QStringLiteral("Disabled"), {});
        disabled->setEnabled(false);
        page.row(name,
            { textField(size, {}, QStringLiteral("Placeholder")), textField(size, QStringLiteral("Value"), {}), focused,
                disabled });
        if (size == SheetFieldSize::regular)
            page.afterShow([focused] { focused->lineEdit()->setFocus(); });
    }

    page.section(QStringLiteral("Input container"));
    QList<QWidget*> containers;
    for (int state = 0; state < 2; ++state) {
        auto* container
            = new SheetInputContainerChrome(SheetFieldSize::regular, SheetInputContainerChrome::Hover::followsPointer);
        auto* edit = new QLineEdit(state == 0 ? QStringLiteral("At rest") : QStringLiteral("Hovered"));
        container->addWidget(edit, 1);
        container->addWidget(SheetButton::inputAccessory(QStringLiteral("xmark"), QStringLiteral("Clear")));
        container->setFixedWidth(240);
        if (state == 1)
            page.afterShow([container] { GalleryPageBuilder::hover(container); });
        containers.append(container);
    }
    page.row(QStringLiteral("with accessory"), containers);

    page.section(QStringLiteral("Text area and form field"));
    auto* area = new SheetTextArea(84, 320);
    area->editor()->setPlainText(QStringLiteral("Notes spanning\nseveral lines of text."));
    area->setFixedWidth(320);
    auto* titled = new SheetFormField(QStringLiteral("Table name"), DesignTokens::captionMediumFont,
        textField(SheetFieldSize::regular, QStringLiteral("Customers"), {}));
    page.row(QStringLiteral("area 84 / titled"), { area, titled });
    return page.take();
}

const GalleryRegistration fields(QStringLiteral("fields"), 30, &buildFields);

} // namespace

} // namespace zavovoz::gallery
