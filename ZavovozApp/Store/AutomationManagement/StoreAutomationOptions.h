#pragma once
// What the automation editors ask while they draw: whether an automation or one step can run
// (the engine's answer, with the rule that webhooks need a cloud project and the store's saved
// app connections) and the tables and fields their pickers offer. The answers are cached until
// the workbook revision moves; validations also until new connection statuses arrive. Reached
// as `store.automationOptions()`; owned by its store; main thread only.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationValidation.h"
#include "Model/LinkedRecordFieldOption.h"
#include "Model/LinkedRecordTableOption.h"
#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class AutomationRuntimeModel;
class StoreAutomations;
class StoreContext;

// What decides a stored automation's validation: its trigger, its schedule while it is a
// scheduled one, and its resolved steps without the targets of steps that write no table.
struct AutomationValidationCacheKey {
    AutomationTrigger trigger;
    std::optional<AutomationSchedule> schedule;
    QList<AutomationAction> actions;

    static AutomationValidationCacheKey of(const Automation& automation);
    friend bool operator==(const AutomationValidationCacheKey&, const AutomationValidationCacheKey&) = default;
};

struct AutomationFieldOptionCacheKey {
    QString kind; // "button", "trigger", "editableTarget", "targetRecordLink", "template"
    std::optional<QUuid> tableID;
    std::optional<QUuid> secondaryTableID; // the target table of "targetRecordLink"

    friend bool operator==(const AutomationFieldOptionCacheKey&, const AutomationFieldOptionCacheKey&) = default;
};

inline size_t qHash(const AutomationFieldOptionCacheKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.kind, key.tableID.value_or(QUuid()), key.tableID.has_value(),
        key.secondaryTableID.value_or(QUuid()), key.secondaryTableID.has_value());
}

class StoreAutomationOptions {
public:
    StoreAutomationOptions(StoreContext& store, StoreAutomations& automations, AutomationRuntimeModel& runtime);

    static QString webhookNeedsCloudMessage() { return QStringLiteral("Move this project to Cloud to use webhooks"); }

    // A stored automation or an edited copy of one (its id keys the cache). Only a copy equal
    // to the stored automation in what the key covers is answered from, and kept in, the cache.
    AutomationValidation automationValidation(const Automation& automation);
    // One step (usually the editor's draft) within its automation; never cached.
    AutomationValidation automationValidation(const Automation& automation, const AutomationAction& action);

    // Every table in workbook order with its stored name.
    QList<LinkedRecordTableOption> automationTableOptions();
    // Fields of the table, in column order; an absent or unknown table gives none.
    QList<LinkedRecordFieldOption> automationButtonFieldOptions(const std::optional<QUuid>& tableID);
    QList<LinkedRecordFieldOption> automationTriggerFieldOptions(const std::optional<QUuid>& tableID);
    // Without the types automations never write.
    QList<LinkedRecordFieldOption> automationEditableFieldOptions(const std::optional<QUuid>& tableID);
    // The trigger table's link fields that lead to the target table; none without a target.
    QList<LinkedRecordFieldOption> automationTargetRecordLinkFieldOptions(
        const std::optional<QUuid>& triggerTableID, const std::optional<QUuid>& targetTableID);
    QList<LinkedRecordFieldOption> automationTemplateFieldOptions(const std::optional<QUuid>& tableID);

    static bool isLinkedRecordField(const SpreadsheetSheet& table, qint64 column, const QUuid& targetTableID);

    // Drops every list and validation when the workbook revision moved since they were built.
    void invalidateAutomationOptionCachesIfNeeded();

    // How many validations the cache holds (what the editors redraw from).
    qsizetype cachedValidationCount() const { return m_cachedValidations.size(); }

private:
    struct CachedValidation {
        AutomationValidationCacheKey key;
        AutomationValidation validation;
    };
    enum class FieldFilter { button, all, editable };

    bool needsCloudProject(const Automation& automation) const;
    QList<LinkedRecordFieldOption> fieldOptions(
        const AutomationFieldOptionCacheKey& key, const std::optional<QUuid>& tableID, FieldFilter filter);
    AutomationValidation validateWithEngine(const Automation& automation) const;

    StoreContext& m_store;
    StoreAutomations& m_automations;
    qint64 m_cacheRevision = -1;
    std::optional<QList<LinkedRecordTableOption>> m_cachedTableOptions;
    QHash<AutomationFieldOptionCacheKey, QList<LinkedRecordFieldOption>> m_cachedFieldOptions;
    QHash<QUuid, CachedValidation> m_cachedValidations;
    QObject m_context;
};

} // namespace zavovoz
