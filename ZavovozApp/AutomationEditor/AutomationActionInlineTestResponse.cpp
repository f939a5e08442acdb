#include "AutomationEditor/AutomationActionInlineTestResponse.h"

#include "AutomationEditor/AutomationAppResponseInspector.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "Support/TextServices.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

const QString notAvailableText = QStringLiteral("Test result is not available.");

SheetInlineHint::Tone hintTone(bool failed)
{
    return failed ? SheetInlineHint::Tone::warning : SheetInlineHint::Tone::info;
}

QString orFallback(const QString& text, const QString& fallback)
{
    const QString trimmed = TextServices::trimmed(text);
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

std::optional<AutomationActionTestStepLog> AutomationActionInlineTestResponse::responseStep(
    const AutomationActionTestReport& report)
{
    for (auto step = report.steps.crbegin(); step != report.steps.crend(); ++step)
        if (step->actionID == report.actionID)
            return *step;
    if (report.steps.isEmpty())
        return std::nullopt;
    return report.steps.last();
}

AutomationActionInlineTestResponse::AutomationActionInlineTestResponse(bool isRunning,
    const std::optional<AutomationActionTestReport>& report, AutomationActionKind actionKind, const QString& appID,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("automation-inline-test-response"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignTop);
    if (isRunning) {
        m_running = true;
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new SheetProgressSpinner, 0, Qt::AlignVCenter);
        row->addWidget(
            new SheetLabel(QStringLiteral("Running test"), DesignTokens::bodyFont, DesignTokens::textPrimary), 0,
            Qt::AlignVCenter);
        row->addStretch(1);
        column->addLayout(row);
        return;
    }
    if (!report) {
        addHint(notAvailableText, SheetInlineHint::Tone::warning);
        return;
    }
    const bool reportFailed = report->status == AutomationActionTestStatus::failed;
    const std::optional<AutomationActionTestStepLog> step = responseStep(*report);
    if (!step) {
        addHint(orFallback(report->message, notAvailableText), hintTone(reportFailed));
        return;
    }
    const bool stepFailed = step->status == AutomationActionTestStatus::failed;
    const QString output = TextServices::trimmed(step->output.value_or(QString()));
    if (!output.isEmpty()) {
        // A succeeded step's message only says it ran; its response says more.
        const QString message = TextServices::trimmed(step->message);
        if (stepFailed && !message.isEmpty())
            addHint(message, SheetInlineHint::Tone::warning);
        m_inspector = new AutomationAppResponseInspector(output, actionKind, appID);
        auto* panel
            = new SheetPanelChrome(DesignTokens::secondaryBackground, 6, DesignTokens::controlBorder, m_inspector);
        panel->setObjectName(QStringLiteral("automation-inline-test-value"));
        column->addWidget(panel);
        return;
    }
    addHint(orFallback(step->message, QStringLiteral("No response data was returned.")), hintTone(stepFailed));
    const QString request = TextServices::trimmed(step->renderedInput.value_or(QString()));
    if (request.isEmpty())
        return;
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("automation-inline-test-request"));
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(4);
    blockColumn->addWidget(
        new SheetLabel(QStringLiteral("Request"), DesignTokens::captionFont, DesignTokens::textSecondary));
    blockColumn->addWidget(AutomationAppResponseInspector::readOnlyTextSurface(request, 12, &m_request));
    column->addWidget(block);
}

QList<SheetInlineHint*> AutomationActionInlineTestResponse::hints() const
{
    return findChildren<SheetInlineHint*>(QString(), Qt::FindDirectChildrenOnly);
}

void AutomationActionInlineTestResponse::addHint(const QString& text, SheetInlineHint::Tone tone)
{
    auto* hint = new SheetInlineHint(text, tone);
    layout()->addWidget(hint);
}

} // namespace zavovoz
