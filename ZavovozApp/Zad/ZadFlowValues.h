#pragma once
// The state of a window's assistant project flow as values: the five stages with their texts,
// the phase the start page renders (with its payload), a clarification and its answers, the
// drafted project under review, the flow's own errors, and the two texts the flow builds
// (the clarifications message and the unavailable message). Values; any thread.

#include "Cloud/ZavovozCloudZadSessionRecords.h"
#include "Model/Workbook.h"
#include "Support/ZavovozError.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>
#include <variant>

namespace zavovoz {

enum class ZadProjectStage { understanding, clarifying, drafting, reviewing, building };

// In step order.
inline constexpr std::array<ZadProjectStage, 5> zadProjectStages { ZadProjectStage::understanding,
    ZadProjectStage::clarifying, ZadProjectStage::drafting, ZadProjectStage::reviewing, ZadProjectStage::building };

QString zadStageRawValue(ZadProjectStage stage);
QString zadStageStepTitle(ZadProjectStage stage);
// The general title when there is no stage.
QString zadStageFailureTitle(std::optional<ZadProjectStage> stage);
// "Stopped at: " + the step title + "."; none without a stage.
std::optional<QString> zadStageStoppedAtText(std::optional<ZadProjectStage> stage);

struct ZadProjectRunFailure {
    QString message;
    std::optional<ZadProjectStage> stage;
    friend bool operator==(const ZadProjectRunFailure&, const ZadProjectRunFailure&) = default;
};

struct ZadClarification {
    QUuid sessionID;
    QList<cloud::ZavovozCloudZadIntakeQuestion> questions; // never empty when shown
    friend bool operator==(const ZadClarification&, const ZadClarification&) = default;
};

struct ZadClarificationAnswer {
    cloud::ZavovozCloudZadIntakeQuestion question;
    QString selectedOptionKey; // the recommended key when nothing was chosen
    QString freeText; // trimmed
    friend bool operator==(const ZadClarificationAnswer&, const ZadClarificationAnswer&) = default;
};

struct ZadReviewModel {
    QUuid sessionID;
    QUuid artifactID; // of the blueprint artifact
    cloud::ZavovozCloudZadProjectBlueprint blueprint;
    Workbook workbook; // built from the blueprint
};

// Where the flow stands; the start page renders it.
class ZadFlowPhase {
public:
    enum class Kind { idle, running, clarifying, reviewing, failed, cancelled };

    ZadFlowPhase() = default;
    static ZadFlowPhase idle() { return {}; }
    static ZadFlowPhase running(ZadProjectStage stage) { return ZadFlowPhase(stage); }
    static ZadFlowPhase clarifying(ZadClarification clarification) { return ZadFlowPhase(std::move(clarification)); }
    static ZadFlowPhase reviewing(ZadReviewModel review) { return ZadFlowPhase(std::move(review)); }
    static ZadFlowPhase failed(ZadProjectRunFailure failure) { return ZadFlowPhase(std::move(failure)); }
    static ZadFlowPhase cancelled() { return ZadFlowPhase(Cancelled {}); }

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    bool isRunning() const { return kind() == Kind::running; }
    // The payloads; none (or null) in the other phases.
    std::optional<ZadProjectStage> stage() const;
    const ZadClarification* clarification() const { return std::get_if<ZadClarification>(&m_payload); }
    const ZadReviewModel* review() const { return std::get_if<ZadReviewModel>(&m_payload); }
    const ZadProjectRunFailure* failure() const { return std::get_if<ZadProjectRunFailure>(&m_payload); }

private:
    struct Idle { };
    struct Cancelled { };
    template <class Payload>
    explicit ZadFlowPhase(Payload payload)
        : m_payload(std::move(payload))
    {
    }
    // In the order of Kind.
    std::variant<Idle, ZadProjectStage, ZadClarification, ZadReviewModel, ZadProjectRunFailure, Cancelled> m_payload;
};

class ZadProjectCreationError : public ZavovozError {
public:
    enum class Kind { blocked, missingBlueprint };
    static ZadProjectCreationError blocked(const QString& message) { return { Kind::blocked, message }; }
    static ZadProjectCreationError missingBlueprint();
    Kind kind() const { return m_kind; }

private:
    ZadProjectCreationError(Kind kind, const QString& description);
    Kind m_kind;
};

// "- ", the prompt, a space, the chosen option's label (the key itself when no option has
// it), and " (" free text ")" when there is free text.
QString zadClarificationLine(const ZadClarificationAnswer& answer);
// "Clarifications:", a line break and the answers' lines one per line; empty without answers.
QString zadClarificationsMessage(const QList<ZadClarificationAnswer>& answers);
// The user's text for the blocked reason of the assistant's capabilities.
QString zadBlockedReasonMessage(const std::optional<QString>& blockedReason);

} // namespace zavovoz
