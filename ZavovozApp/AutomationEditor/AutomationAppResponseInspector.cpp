#include "AutomationEditor/AutomationAppResponseInspector.h"

#include "Automation/AutomationAppRegistry.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Json/JSONResponseExplorer.h"
#include "DesignSystem/Json/JSONResponseParser.h"
#include "DesignSystem/SheetFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

const QString responseRootLabel = QStringLiteral("Response");

} // namespace

QString AutomationAppResponseInspector::prettyJSONText(const QString& text)
{
    return AutomationAppRegistry::prettyResponseText(text).value_or(text);
}

AutomationAppResponsePresentation AutomationAppResponseInspector::presentation(
    const QString& output, AutomationActionKind appKind, const QString& appID)
{
    switch (appKind) {
    case AutomationActionKind::httpRequest:
        return { JSONResponseParser::parseRoot(output, responseRootLabel), output };
    case AutomationActionKind::app: {
        // A copy from the tree gives the indented text.
        const QString pretty = prettyJSONText(output);
        if (AutomationAppRegistry::resolvedAppID(appID) == AutomationAppRegistry::postHogAppID)
            return { std::nullopt, pretty };
        return { JSONResponseParser::parseRoot(output, responseRootLabel), pretty };
    }
    case AutomationActionKind::updateField:
    case AutomationActionKind::createRecord:
    case AutomationActionKind::browseWeb:
    case AutomationActionKind::useAI:
    case AutomationActionKind::showNotification:
        break;
    }
    return { std::nullopt, output };
}

AutomationAppResponseInspector::AutomationAppResponseInspector(
    const QString& output, AutomationActionKind appKind, const QString& appID, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const AutomationAppResponsePresentation shown = presentation(output, appKind, appID);
    if (shown.tree) {
        m_tree = new JSONResponseExplorer(*shown.tree, shown.text);
        m_tree->setObjectName(QStringLiteral("response-inspector-tree"));
        layout->addWidget(m_tree);
        return;
    }
    layout->addWidget(readOnlyTextSurface(shown.text, 14, &m_text));
}

QWidget* AutomationAppResponseInspector::readOnlyTextSurface(const QString& text, int pixelSize, QPlainTextEdit** view)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QStringLiteral("response-inspector-text"));
    edit->setPlainText(text);
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No frame or fill of its own, and the kit's text colours, also after a change of appearance.
    SheetFieldChrome::styleTextInput(edit);
    // In pixels, as the app's other fonts are sized: a size in typographic points would come out
    // a third larger on a 96 dpi screen.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(pixelSize);
    mono.setWeight(QFont::Normal);
    edit->setFont(mono);
    auto* padded = new QWidget;
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(8, 0, 8, 0);
    paddedLayout->addWidget(edit);
    auto* surface = new SheetPanelChrome(DesignTokens::secondaryBackground, 0, ColorToken::clear(), padded);
    surface->setObjectName(QStringLiteral("response-inspector-surface"));
    surface->setMinimumHeight(120);
    surface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (view)
        *view = edit;
    return surface;
}

} // namespace zavovoz
