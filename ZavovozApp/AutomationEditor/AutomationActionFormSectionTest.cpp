// The inline test at the bottom of the form.
#include "AutomationEditor/AutomationActionFormSection.h"

#include "AutomationEditor/ActionTestResponseHeader.h"
#include "AutomationEditor/AutomationActionInlineTestResponse.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetDisclosure.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"

#include <QPointer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

ColorToken toneColor(ActionFormModel::TestStatusTone tone)
{
    switch (tone) {
    case ActionFormModel::TestStatusTone::failure:
        return DesignTokens::plum;
    case ActionFormModel::TestStatusTone::success:
        return DesignTokens::green;
    case ActionFormModel::TestStatusTone::secondary:
        break;
    }
    return DesignTokens::textSecondary;
}

SheetLabel* line(const QString& text, ColorToken color, const char* name)
{
    auto* label = new SheetLabel(text, DesignTokens::captionFont, color);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

QWidget* AutomationActionFormSection::testSection()
{
    auto* area = new QWidget;
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    if (const std::optional<QString> testingWith = m_model->testingWithText()) {
        // One line at most: a long record label is cut, not wrapped.
        auto* sample = new SheetElidedLabel(*testingWith, DesignTokens::captionFont, DesignTokens::textTertiary);
        sample->setObjectName(QStringLiteral("action-form-testing-with"));
        lines->addWidget(sample);
    }
    if (m_model->showsLiveTestText()) {
        SheetLabel* live = line(ActionFormModel::liveTestText(), DesignTokens::textSecondary, "action-form-live-test");
        live->setWordWrap(true);
        lines->addWidget(live);
    }
    if (m_model->testsDraftConfiguration()) {
        SheetLabel* draft
            = line(ActionFormModel::draftConfigurationText(), DesignTokens::textSecondary, "action-form-draft-test");
        draft->setWordWrap(true);
        lines->addWidget(draft);
    }
    stack->addLayout(lines);

    auto* button = new SheetButton(SheetButtonVariant::primary,
        m_model->isTesting() ? QStringLiteral("Testing...") : QStringLiteral("Test action"));
    button->setObjectName(QStringLiteral("action-form-test-button"));
    button->setSymbol(QStringLiteral("play.fill"));
    button->setEnabled(m_model->canRunTest());
    button->setToolTip(m_model->testBlockedReason());
    connect(button, &SheetButton::clicked, this, [this] { m_model->runTest(); });
    stack->addWidget(button, 0, Qt::AlignLeft);

    if (m_model->showsTestResponse())
        stack->addWidget(testResponseSection());
    return area;
}

QWidget* AutomationActionFormSection::testResponseSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("action-form-response"));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const bool expanded = m_model->state().isTestResponseExpanded;
    auto* header = new ActionTestResponseHeader(expanded, m_model->state().isTestResponseHeaderHovered,
        m_model->testStatusWord(), toneColor(m_model->testStatusTone()),
        // A header going with the form may hear a last leave after the model is gone.
        [model = QPointer<ActionFormModel>(m_model)](bool hovered) {
            if (model)
                model->setTestResponseHeaderHovered(hovered);
        });
    header->setObjectName(QStringLiteral("action-form-response-header"));
    connect(header, &ActionTestResponseHeader::clicked, this, [this] { m_model->toggleTestResponseExpanded(); });
    stack->addWidget(header);
    // A response already on screen opens and shuts with the panel animation, whichever road
    // changed it; one that just appeared shows as it is.
    m_builtTestResponse = true;
    m_testResponseReveal->setOn(expanded, m_testResponseWasBuilt ? Motion::animated : Motion::immediate);
    if (expanded || m_testResponseReveal->progress() > 0) {
        const ActionFormState& s = m_model->state();
        auto* response
            = new AutomationActionInlineTestResponse(m_model->isTesting(), m_model->testReport(), s.kind, s.appID);
        response->setObjectName(QStringLiteral("action-form-response-panel"));
        auto* disclosure = new SheetDisclosure(m_testResponseReveal, response, 8);
        disclosure->setObjectName(QStringLiteral("action-form-response-disclosure"));
        stack->addWidget(disclosure);
    }
    return section;
}

} // namespace zavovoz
