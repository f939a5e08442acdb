#pragma once
// Renders value templates for one run: field tokens take the trigger record's cells, date
// tokens the current date with a day offset, webhook payload tokens the payload that started
// the run and step output tokens the outputs of earlier steps, each whole or selected by a
// JSON path. Also lists a template's references and builds token text. Text that a stage
// puts in is never scanned for tokens again, except a cell value for date tokens, so outside
// text cannot pull outputs or fields into a step. Stateless; any thread, concurrently.

#include "Model/Automation/AutomationJSONPath.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationStepOutputReference.h"
#include "Model/Automation/AutomationTriggerOutputReference.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetSheet;

// A template split once into its literal runs and its field tokens, so that a run over many
// records does not scan and parse the same template for each of them.
struct AutomationFieldTemplate {
    struct Part {
        QString literal;
        bool isField = false;
        std::optional<QUuid> fieldID; // a field token's id; none when it does not parse
    };
    QString text; // as written
    QList<Part> parts;
    // Whether a literal run may hold a date, webhook payload or step output token: such a
    // template takes the stages of `render` one after another.
    bool mayHoldOtherTokens = false;
};

class AutomationTemplateRenderer {
public:
    // Field, date, webhook payload and step output stages in that order; `row` is the
    // trigger record's table row (1-based, a header row counted). Throws
    // AutomationJSONSelectionError; no partial text.
    QString render(
        QStringView text, const SpreadsheetSheet& table, qint64 row, const AutomationRunContext& context) const;
    // What render gives for the parsed template's text.
    QString render(const AutomationFieldTemplate& parsed, const SpreadsheetSheet& table, qint64 row,
        const AutomationRunContext& context) const;
    static AutomationFieldTemplate parseFields(const QString& text);
    // As render, with the empty text in place of an error.
    QString renderOrEmpty(
        QStringView text, const SpreadsheetSheet& table, qint64 row, const AutomationRunContext& context) const;
    // For runs without a trigger record: throws AutomationTemplateRenderError when the
    // template has field references, else runs the other three stages (and may throw
    // AutomationJSONSelectionError).
    QString renderWithoutRecord(QStringView text, const AutomationRunContext& context) const;

    // The stages alone, each over the whole text given.
    QString renderFields(QStringView text, const SpreadsheetSheet& table, qint64 row) const;
    QString renderToday(QStringView text, const QDateTime& currentTime) const;
    QString renderWebhookPayload(
        QStringView text, const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs) const;
    QString renderStepOutputs(QStringView text, const QHash<AutomationRunContextKey, QString>& outputs) const;

    // References in order of first occurrence, without repeats.
    QList<QUuid> fieldReferences(QStringView text) const;
    QList<AutomationStepOutputReference> stepOutputReferences(QStringView text) const;
    QList<AutomationTriggerOutputReference> triggerOutputReferences(QStringView text) const;

    // The reference when the whole text is exactly one token of the kind; none otherwise,
    // and for a step output token whose identifier is not a UUID.
    std::optional<AutomationStepOutputReference> stepOutputReference(QStringView text) const;
    std::optional<AutomationTriggerOutputReference> triggerOutputReference(QStringView text) const;

    // Any field, webhook payload or step output token, in that order of alternatives: groups
    // 1 field id; 2 payload path; 3 step id, 4 output key, 5 step output path. Date tokens
    // are not among them.
    static const QRegularExpression& valueTokenPattern();

    // Canonical token texts, identifiers in upper case. An absent, empty or unwritable path
    // gives the token without ":json:".
    static QString fieldToken(const QUuid& fieldID);
    static QString stepOutputToken(const QUuid& actionID, const std::optional<AutomationJSONPath>& path = {});
    static QString webhookPayloadToken(const std::optional<AutomationJSONPath>& path = {});
    static QString todayToken(qint64 offsetDays = 0);
};

} // namespace zavovoz
