// Gallery pages of the surfaces and toasts, and of the JSON response explorer.
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Gallery/GalleryPageBuilder.h"
#include "DesignSystem/Json/JSONResponseExplorer.h"
#include "DesignSystem/Json/JSONResponseParser.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetClickAwayDialog.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"
#include "DesignSystem/Surfaces/SheetPopoverHeader.h"
#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"

#include <QVBoxLayout>

namespace zavovoz::gallery {

namespace {

QWidget* popover()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* close = new SheetButton(SheetButtonVariant::icon);
    close->setSymbol(QStringLiteral("xmark"));
    layout->addWidget(new SheetPopoverHeader("New field", close));
    auto* text
        = new SheetLabel("Fields of every type start empty.", DesignTokens::captionFont, DesignTokens::textSecondary);
    text->setWordWrap(true);
    layout->addWidget(text);
    return new SheetPopoverContainer(260, content);
}

QWidget* dialogOverHost()
{
    auto* host = new QWidget;
    host->setFixedSize(320, 160);
    auto* under = new SheetLabel("Content beneath the scrim", DesignTokens::bodyFont, DesignTokens::textPrimary, host);
    under->move(12, 12);
    auto* dialog = new SheetClickAwayDialog(host);
    auto* panel = new SheetLabel("Record editor", DesignTokens::headlineFont, DesignTokens::textPrimary);
    panel->setContentsMargins(24, 20, 24, 20);
    dialog->present(panel);
    return host;
}

GalleryPageContent buildSurfaces()
{
    GalleryPageBuilder page;
    page.section(QStringLiteral("Panel chrome, popover, click-away dialog"));
    auto* panelText = new SheetLabel("Panel content", DesignTokens::bodyFont, DesignTokens::textPrimary);
    panelText->setContentsMargins(16, 16, 16, 16);
    page.row(QStringLiteral("surfaces"),
        { new SheetPanelChrome(DesignTokens::secondaryBackground, 8, DesignTokens::controlBorder, panelText), popover(),
            dialogOverHost() });
    page.section(QStringLiteral("Toasts"));
    using Tone = SheetToastView::Tone;
    page.row(QStringLiteral("cloud"),
        { new SheetToastView("Uploading changes", Tone::progress), new SheetToastView("Saved to Cloud", Tone::success),
            new SheetToastView("Another editor holds the lock on this project", Tone::info) });
    const FileExportToastView::Content running { "Exporting Accounts.csv...", false, false };
    const FileExportToastView::Content done { "Exported Accounts.csv", true, true };
    const FileExportToastView::Content longName {
        "Exported " + QString("Quarterly accounts and contacts report ").repeated(3) + ".xlsx", true, true
    };
    page.row(QStringLiteral("export"), { new FileExportToastView(running, {}), new FileExportToastView(done, {}) });
    page.row(QStringLiteral("export, long name"), { new FileExportToastView(longName, {}) });
    return page.take();
}

GalleryPageContent buildExplorer()
{
    GalleryPageBuilder page;
    page.section(QStringLiteral("JSON response explorer"));
    const QString body = QStringLiteral(
        R"({"data":[{"name":"Acme \"North\"","id":42,"active":true,"notes":null,"tags":["b2b","eu"]}],)"
        R"("meta":{"page":{"size":1,"cursor":{"next":"abc"}}},"count":1.5})");
    const QString response = QStringLiteral("HTTP 200\nContent-Type: application/json\nBody:\n") + body;
    auto* explorer = new JSONResponseExplorer(*JSONResponseParser::parseRoot(response, "Response"), body);
    explorer->setFixedWidth(520);
    page.row(QStringLiteral("explorer"), { explorer });
    return page.take();
}

const GalleryRegistration surfaces(QStringLiteral("surfaces-toasts"), 62, &buildSurfaces);
const GalleryRegistration explorer(QStringLiteral("json-explorer"), 63, &buildExplorer);

} // namespace

} // namespace zavovoz::gallery
