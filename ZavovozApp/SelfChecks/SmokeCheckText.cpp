#include "SelfChecks/SmokeCheckText.h"

#include "Support/UuidText.h"

#include <QStringList>

namespace zavovoz::SmokeCheckText {

namespace {

// One "name: value" list inside "Type(...)".
class Fields {
public:
    explicit Fields(const char* type)
        : m_type(QString::fromLatin1(type))
    {
    }
    Fields& add(const char* name, const QString& value)
    {
        m_fields.append(QString::fromLatin1(name) + QStringLiteral(": ") + value);
        return *this;
    }
    QString text() const { return m_type + QLatin1Char('(') + m_fields.join(QStringLiteral(", ")) + QLatin1Char(')'); }

private:
    QString m_type;
    QStringList m_fields;
};

QString nil() { return QStringLiteral("nil"); }
QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
QString id(const QUuid& value) { return UuidText::format(value); }
QString time(const QDateTime& value) { return value.toUTC().toString(Qt::ISODateWithMs); }

template <class T, class Form> QString optional(const std::optional<T>& value, Form form)
{
    return value ? form(*value) : nil();
}

QString status(AutomationActionTestStatus value)
{
    return value == AutomationActionTestStatus::succeeded ? QStringLiteral("succeeded") : QStringLiteral("failed");
}

QString describe(const AutomationActionTestStepLog& log)
{
    return Fields("AutomationActionTestStepLog")
        .add("id", id(log.id))
        .add("actionID", id(log.actionID))
        .add("actionIndex", QString::number(log.actionIndex))
        .add("actionKind", rawValue(log.actionKind))
        .add("title", quoted(log.title))
        .add("status", status(log.status))
        .add("message", quoted(log.message))
        .add("renderedInput", optional(log.renderedInput, quoted))
        .add("output", optional(log.output, quoted))
        .add("targetDescription", optional(log.targetDescription, quoted))
        .text();
}

QString describe(const AutomationActionTestOutput& output)
{
    return Fields("AutomationActionTestOutput")
        .add("actionID", id(output.actionID))
        .add("key", rawValue(output.key))
        .add("value", quoted(output.value))
        .add("renderedInput", optional(output.renderedInput, quoted))
        .add("message", quoted(output.message))
        .add("tableID", id(output.tableID))
        .add("recordID", id(output.recordID))
        .add("actionSignature", quoted(output.actionSignature))
        .add("createdAt", time(output.createdAt))
        .text();
}

QString describe(const AutomationRunLogItem& row)
{
    const auto number = [](qint64 value) { return QString::number(value); };
    return Fields("AutomationRunLogItem")
        .add("id", id(row.id))
        .add("automationID", optional(row.automationID, id))
        .add("automationName", quoted(row.automationName))
        .add("status", quoted(row.status))
        .add("startedAt", time(row.startedAt))
        .add("finishedAt", optional(row.finishedAt, time))
        .add("durationMS", optional(row.durationMS, number))
        .add("triggerKind", quoted(row.triggerKind))
        .add("triggerTableID", optional(row.triggerTableID, id))
        .add("triggerFieldID", optional(row.triggerFieldID, id))
        .add("triggerRecordID", optional(row.triggerRecordID, id))
        .add("actionKind", quoted(row.actionKind))
        .add("targetTableID", optional(row.targetTableID, id))
        .add("targetRecordID", optional(row.targetRecordID, id))
        .add("targetFieldID", optional(row.targetFieldID, id))
        .add("renderedValue", optional(row.renderedValue, quoted))
        .add("oldRawValue", optional(row.oldRawValue, quoted))
        .add("oldComputedValue", optional(row.oldComputedValue, quoted))
        .add("newRawValue", optional(row.newRawValue, quoted))
        .add("newComputedValue", optional(row.newComputedValue, quoted))
        .add("errorMessage", optional(row.errorMessage, quoted))
        .text();
}

} // namespace

QString describe(const AutomationActionTestReport& report)
{
    QStringList steps;
    for (const AutomationActionTestStepLog& log : report.steps)
        steps.append(describe(log));
    const auto output = [](const AutomationActionTestOutput& value) { return describe(value); };
    return Fields("AutomationActionTestReport")
        .add("id", id(report.id))
        .add("automationID", id(report.automationID))
        .add("actionID", id(report.actionID))
        .add("status", status(report.status))
        .add("message", quoted(report.message))
        .add("tableName", optional(report.tableName, quoted))
        .add("recordName", optional(report.recordName, quoted))
        .add("recordID", optional(report.recordID, id))
        .add("steps", QLatin1Char('[') + steps.join(QStringLiteral(", ")) + QLatin1Char(']'))
        .add("testOutput", optional(report.testOutput, output))
        .add("startedAt", time(report.startedAt))
        .add("finishedAt", time(report.finishedAt))
        .text();
}

QString describe(const QList<AutomationRunLogItem>& rows)
{
    QStringList items;
    for (const AutomationRunLogItem& row : rows)
        items.append(describe(row));
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace zavovoz::SmokeCheckText
