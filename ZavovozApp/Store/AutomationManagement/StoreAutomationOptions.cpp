// The validations and picker lists of the automation editors, cached per workbook revision.
#include "Store/AutomationManagement/StoreAutomationOptions.h"

#include "Automation/AutomationEngine.h"
#include "Model/Workbook.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudSessionModel.h"

namespace zavovoz {

namespace {

// The pointer leads into the workbook passed in, so the caller has to keep that workbook alive
// while using it. A missing id and an id without a table both give null, which the list builders
// turn into an empty list.
const SpreadsheetSheet* optionsTable(const Workbook& workbook, const std::optional<QUuid>& tableID)
{
    if (!tableID)
        return nullptr;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        if (table.id() == *tableID)
            return &table;
    }
    return nullptr;
}

} // namespace

// Takes in the trigger, the steps and, where it applies, the schedule. Name, order, enabled state
// and times are left out, so a draft that differs from the stored automation only in its name has
// the same key.
AutomationValidationCacheKey AutomationValidationCacheKey::of(const Automation& automation)
{
    AutomationValidationCacheKey key;
    key.trigger = automation.trigger;
    // A schedule kept under another kind of trigger does not make two keys differ.
    if (automation.trigger.kind == AutomationTriggerKind::scheduledTime)
        key.schedule = automation.schedule;
    // Steps are normalised so that two spellings of the same step compare equal.
    for (const AutomationAction& action : automation.resolvedActions())
        key.actions.append(action.normalized());
    return key;
}

// The runtime is needed only for its signal and is not kept. Connection states are part of neither
// the validation key nor the revision check, so without this clearing an app step would keep its
// old verdict. Table and field lists are built from the workbook alone and stay.
StoreAutomationOptions::StoreAutomationOptions(
    StoreContext& store, StoreAutomations& automations, AutomationRuntimeModel& runtime)
    : m_store(store)
    , m_automations(automations)
{
    // New connection statuses change what app steps may do.
    QObject::connect(&runtime, &AutomationRuntimeModel::automationAppConnectionStatusChanged, &m_context,
        [this] { m_cachedValidations.clear(); });
}

// Nothing announces a workbook change to these caches; each method that reads one calls this
// first. Skipping the call in a new reader would let it return lists of an earlier revision.
void StoreAutomationOptions::invalidateAutomationOptionCachesIfNeeded()
{
    if (m_cacheRevision == m_store.workbookRevision())
        return;
    m_cacheRevision = m_store.workbookRevision();
    m_cachedTableOptions.reset();
    m_cachedFieldOptions.clear();
    m_cachedValidations.clear();
}

// Depends on the cloud session, which the cache key does not cover, so it is asked anew on each
// validation and never cached.
bool StoreAutomationOptions::needsCloudProject(const Automation& automation) const
{
    return automation.trigger.kind == AutomationTriggerKind::webhookReceived
        && !m_store.cloudSession().activeZavovozCloudProject();
}

// The callback lets the engine ask about saved app connections, so the verdict rests on more than
// the workbook.
AutomationValidation StoreAutomationOptions::validateWithEngine(const Automation& automation) const
{
    return AutomationEngine::validate(automation, m_store.workbook(),
        [this](const AutomationAction& action) { return m_automations.hasSavedAppConnection(action); });
}

// Only the stored form of an automation is cached. A draft with one changed step has another key
// than the stored automation of the same id, so it is validated afresh on each call and cannot
// displace the stored one's entry.
AutomationValidation StoreAutomationOptions::automationValidation(const Automation& automation)
{
    invalidateAutomationOptionCachesIfNeeded();
    if (needsCloudProject(automation))
        return AutomationValidation::problem(webhookNeedsCloudMessage());
    const AutomationValidationCacheKey key = AutomationValidationCacheKey::of(automation);
    const QList<Automation>& stored = m_store.workbook().automations();
    const auto found = std::find_if(
        stored.cbegin(), stored.cend(), [&](const Automation& candidate) { return candidate.id == automation.id; });
    // An automation not yet in the workbook counts as not matching; the test for the end comes
    // first because `found` may only be read when it points at something.
    const bool matchesStored = found != stored.cend() && AutomationValidationCacheKey::of(*found) == key;
    if (matchesStored) {
        const auto cached = m_cachedValidations.constFind(automation.id);
        if (cached != m_cachedValidations.cend() && cached->key == key)
            return cached->validation;
    }
    const AutomationValidation validation = validateWithEngine(automation);
    if (matchesStored)
        m_cachedValidations.insert(automation.id, CachedValidation { key, validation });
    return validation;
}

// Checks one step in the setting of its automation. It neither reads nor fills a cache, so no
// revision check is needed.
AutomationValidation StoreAutomationOptions::automationValidation(
    const Automation& automation, const AutomationAction& action)
{
    if (needsCloudProject(automation))
        return AutomationValidation::problem(webhookNeedsCloudMessage());
    return AutomationEngine::validateAction(action, automation, m_store.workbook(),
        [this](const AutomationAction& step) { return m_automations.hasSavedAppConnection(step); });
}

QList<LinkedRecordTableOption> StoreAutomationOptions::automationTableOptions()
{
    invalidateAutomationOptionCachesIfNeeded();
    // The optional tells "not built yet" from "built and empty", so a workbook without tables is
    // not walked again on each call.
    if (!m_cachedTableOptions) {
        QList<LinkedRecordTableOption> options;
        for (const SpreadsheetSheet& table : m_store.workbook().sheets())
            options.append(LinkedRecordTableOption { table.id(), table.name() });
        m_cachedTableOptions = options;
    }
    return *m_cachedTableOptions;
}

// The filter is not part of the key by itself: the purpose text in `key` has to differ for each
// filter, or one picker would be given the list cached for another.
QList<LinkedRecordFieldOption> StoreAutomationOptions::fieldOptions(
    const AutomationFieldOptionCacheKey& key, const std::optional<QUuid>& tableID, FieldFilter filter)
{
    invalidateAutomationOptionCachesIfNeeded();
    const auto cached = m_cachedFieldOptions.constFind(key);
    if (cached != m_cachedFieldOptions.cend())
        return *cached;
    QList<LinkedRecordFieldOption> options;
    // Held for the whole method because `table` points into it.
    const Workbook workbook = m_store.workbook();
    if (const SpreadsheetSheet* table = optionsTable(workbook, tableID)) {
        // Columns are numbered from 1, so a table with three fields is read as 1, 2, 3.
        for (qint64 column = 1; column <= table->fieldIDs().size(); ++column) {
            const LinkedRecordFieldOption option = table->fieldOption(column);
            // The type map need not have an entry for each column, so the button filter asks for a
            // recorded type as well as the button type.
            const bool keep = filter == FieldFilter::all
                || (filter == FieldFilter::button && table->columnTypes().contains(column)
                    && option.type == SheetColumnType::button)
                || (filter == FieldFilter::editable && AutomationEngine::isEditableTargetFieldType(option.type));
            if (keep)
                options.append(option);
        }
    }
    // An empty result is stored too, including the one for a missing or unknown table.
    m_cachedFieldOptions.insert(key, options);
    return options;
}

QList<LinkedRecordFieldOption> StoreAutomationOptions::automationButtonFieldOptions(const std::optional<QUuid>& tableID)
{
    return fieldOptions({ QStringLiteral("button"), tableID, std::nullopt }, tableID, FieldFilter::button);
}

QList<LinkedRecordFieldOption> StoreAutomationOptions::automationTriggerFieldOptions(
    const std::optional<QUuid>& tableID)
{
    return fieldOptions({ QStringLiteral("trigger"), tableID, std::nullopt }, tableID, FieldFilter::all);
}

QList<LinkedRecordFieldOption> StoreAutomationOptions::automationTemplateFieldOptions(
    const std::optional<QUuid>& tableID)
{
    // The same unfiltered list as for the trigger picker, held under its own key.
    return fieldOptions({ QStringLiteral("template"), tableID, std::nullopt }, tableID, FieldFilter::all);
}

QList<LinkedRecordFieldOption> StoreAutomationOptions::automationEditableFieldOptions(
    const std::optional<QUuid>& tableID)
{
    return fieldOptions({ QStringLiteral("editableTarget"), tableID, std::nullopt }, tableID, FieldFilter::editable);
}

// Lists the fields of the trigger's table that link to the target table. Without a target no field
// can qualify, so the answer is empty before any cache is touched.
QList<LinkedRecordFieldOption> StoreAutomationOptions::automationTargetRecordLinkFieldOptions(
    const std::optional<QUuid>& triggerTableID, const std::optional<QUuid>& targetTableID)
{
    if (!targetTableID)
        return {};
    invalidateAutomationOptionCachesIfNeeded();
    // Both ids belong in the key: the same trigger table gives different link fields for different
    // target tables.
    const AutomationFieldOptionCacheKey key { QStringLiteral("targetRecordLink"), triggerTableID, targetTableID };
    const auto cached = m_cachedFieldOptions.constFind(key);
    if (cached != m_cachedFieldOptions.cend())
        return *cached;
    QList<LinkedRecordFieldOption> options;
    const Workbook workbook = m_store.workbook();
    if (const SpreadsheetSheet* table = optionsTable(workbook, triggerTableID)) {
        for (qint64 column = 1; column <= table->fieldIDs().size(); ++column) {
            if (isLinkedRecordField(*table, column, *targetTableID))
                options.append(table->fieldOption(column));
        }
    }
    m_cachedFieldOptions.insert(key, options);
    return options;
}

bool StoreAutomationOptions::isLinkedRecordField(
    const SpreadsheetSheet& table, qint64 column, const QUuid& targetTableID)
{
    // A column without a recorded type counts as text and so is no link.
    if (table.columnTypes().value(column, SheetColumnType::text) != SheetColumnType::linkedRecord)
        return false;
    // The column's options, its link settings and the link's target may each be absent; they are
    // tested in that order before the target is compared, and a link with no target set matches no
    // table.
    const auto options = table.fieldOptions().constFind(column);
    return options != table.fieldOptions().cend() && options->linkedRecord && options->linkedRecord->targetTableID
        && *options->linkedRecord->targetTableID == targetTableID;
}

} // namespace zavovoz
