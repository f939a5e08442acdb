#pragma once
// The few values of the assistant's project flow that the main window keeps and formats: the
// flow's phase and a clarification answer with its question. Values; copy freely, any thread.

#include <QList>
#include <QString>

namespace zavovoz {

// The phase of the window's assistant project flow; the payloads of the running, clarifying,
// reviewing and failed phases belong to the flow itself.
enum class ZadFlowPhase { idle, running, clarifying, reviewing, failed, cancelled };

struct ZavovozCloudZadIntakeOption {
    QString key;
    QString label;
};

struct ZavovozCloudZadIntakeQuestion {
    QString prompt;
    QList<ZavovozCloudZadIntakeOption> options;
};

struct ZadClarificationAnswer {
    ZavovozCloudZadIntakeQuestion question;
    QString selectedOptionKey;
    QString freeText;
};

// "- ", the prompt, a space, the chosen option's label (the key when no option has it), and
// " (" free text ")" when there is free text.
QString zadClarificationLine(const ZadClarificationAnswer& answer);

} // namespace zavovoz
