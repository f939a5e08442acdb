#include "Zad/ZadFlowValues.h"

#include <QStringList>

namespace zavovoz {

QString zadStageRawValue(ZadProjectStage stage)
{
    switch (stage) {
    case ZadProjectStage::understanding:
        return QStringLiteral("understanding");
    case ZadProjectStage::clarifying:
        return QStringLiteral("clarifying");
    case ZadProjectStage::drafting:
        return QStringLiteral("drafting");
    case ZadProjectStage::reviewing:
        return QStringLiteral("reviewing");
    case ZadProjectStage::building:
        return QStringLiteral("building");
    }
    return {};
}

QString zadStageStepTitle(ZadProjectStage stage)
{
    switch (stage) {
    case ZadProjectStage::understanding:
        return QStringLiteral("Understanding your request");
    case ZadProjectStage::clarifying:
        return QStringLiteral("Asking a few questions");
    case ZadProjectStage::drafting:
        return QStringLiteral("Drafting the structure");
    case ZadProjectStage::reviewing:
        return QStringLiteral("Reviewing with you");
    case ZadProjectStage::building:
        return QStringLiteral("Building & opening");
    }
    return {};
}

QString zadStageFailureTitle(std::optional<ZadProjectStage> stage)
{
    if (stage) {
        switch (*stage) {
        case ZadProjectStage::understanding:
            return QStringLiteral("Zad could not confirm access");
        case ZadProjectStage::clarifying:
            return QStringLiteral("Zad could not prepare the questions");
        case ZadProjectStage::drafting:
            return QStringLiteral("Zad could not draft the project structure");
        case ZadProjectStage::reviewing:
            return QStringLiteral("Zad could not prepare the review");
        case ZadProjectStage::building:
            break;
        }
    }
    return QStringLiteral("Zad could not create the project");
}

std::optional<QString> zadStageStoppedAtText(std::optional<ZadProjectStage> stage)
{
    if (!stage)
        return std::nullopt;
    return QStringLiteral("Stopped at: ") + zadStageStepTitle(*stage) + QLatin1Char('.');
}

std::optional<ZadProjectStage> ZadFlowPhase::stage() const
{
    if (const auto* stage = std::get_if<ZadProjectStage>(&m_payload))
        return *stage;
    return std::nullopt;
}

ZadProjectCreationError::ZadProjectCreationError(Kind kind, const QString& description)
    : ZavovozError(description)
    , m_kind(kind)
{
}

ZadProjectCreationError ZadProjectCreationError::missingBlueprint()
{
    return { Kind::missingBlueprint, QStringLiteral("Zad finished, but the project details were missing. Try again.") };
}

QString zadClarificationLine(const ZadClarificationAnswer& answer)
{
    QString choice = answer.selectedOptionKey;
    for (const cloud::ZavovozCloudZadIntakeOption& option : answer.question.options) {
        if (option.key == answer.selectedOptionKey) {
            choice = option.label;
            break;
        }
    }
    QString line = QStringLiteral("- ") + answer.question.prompt + QLatin1Char(' ') + choice;
    if (!answer.freeText.isEmpty())
        line += QStringLiteral(" (") + answer.freeText + QLatin1Char(')');
    return line;
}

QString zadClarificationsMessage(const QList<ZadClarificationAnswer>& answers)
{
    if (answers.isEmpty())
        return QString();
    QStringList lines;
    for (const ZadClarificationAnswer& answer : answers)
        lines.append(zadClarificationLine(answer));
    return QStringLiteral("Clarifications:\n") + lines.join(QLatin1Char('\n'));
}

QString zadBlockedReasonMessage(const std::optional<QString>& blockedReason)
{
    if (blockedReason == QStringLiteral("ai_not_enabled"))
        return QStringLiteral("Zad is not enabled for this environment.");
    if (blockedReason == QStringLiteral("model_unavailable"))
        return QStringLiteral(
            "Zad's project model is not available right now. Try again after the Cloud model setup is updated.");
    if (blockedReason == QStringLiteral("project_limit_reached"))
        return QStringLiteral(
            "You've created all your Zad projects for this month. The limit resets at the start of next month.");
    return QStringLiteral("Zad is not available for this account right now.");
}

} // namespace zavovoz
