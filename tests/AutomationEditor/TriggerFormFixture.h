#pragma once
// A local project for the trigger form: Orders (Name, Status, Approve: a button field) is the
// active table and Customers (Name) has no button field; the form's store is the window
// store's real one. A timer the test fires by hand, and the drafts the form published.

#include "StoreFixture.h"

#include "AutomationEditor/StoreTriggerFormStore.h"
#include "AutomationEditor/TriggerFormModel.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"

#include <QPointer>
#include <memory>
#include <utility>

namespace zavovoz::testing {

// Collects the waits the form asks for; fire() runs those whose form still exists.
class ManualDraftTimer {
public:
    TriggerDraftTimer timer()
    {
        return [this](QObject* context, int milliseconds, std::function<void()> fire) {
            delays.append(milliseconds);
            m_waiting.append({ QPointer<QObject>(context), std::move(fire) });
        };
    }
    qsizetype waiting() const { return m_waiting.size(); }
    void fire()
    {
        const auto due = std::exchange(m_waiting, {});
        for (const auto& [context, fire] : due) {
            if (context)
                fire();
        }
    }
    QList<int> delays;

private:
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_waiting;
};

class TriggerFormFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        SpreadsheetSheet orders = typedTable(QStringLiteral("Orders"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text },
                { QStringLiteral("Approve"), SheetColumnType::button } });
        orders.ensureStableIdentifiers();
        SpreadsheetSheet customers
            = typedTable(QStringLiteral("Customers"), { { QStringLiteral("Name"), SheetColumnType::text } });
        customers.ensureStableIdentifiers();
        openLoaded(repository->createProject(Workbook(1, QStringLiteral("Shop"), { orders, customers }, 0, {}, {})));
        ordersID = store->workbook().sheets().at(0).id();
        customersID = store->workbook().sheets().at(1).id();
        const auto fields = store->automationOptions().automationTriggerFieldOptions(ordersID);
        orderName = fields.at(0).id;
        orderStatus = fields.at(1).id;
        approve = fields.at(2).id;
        customerName = store->automationOptions().automationTriggerFieldOptions(customersID).at(0).id;
        formStore = std::make_unique<StoreTriggerFormStore>(*store);
    }
    void TearDown() override { formStore.reset(); }

    // An automation whose trigger is of the kind on Orders (selected unless told otherwise).
    Automation automationWith(AutomationTriggerKind kind, bool isSelected = true) const
    {
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = QStringLiteral("Automation 1");
        automation.trigger.kind = kind;
        automation.trigger.tableID = ordersID;
        automation.trigger.isSelected = isSelected;
        return automation;
    }
    std::unique_ptr<TriggerFormModel> makeModel(const Automation& automation)
    {
        return std::make_unique<TriggerFormModel>(
            *formStore, automation,
            [this](const AutomationTrigger& trigger, const std::optional<AutomationSchedule>& schedule) {
                published.append({ trigger, schedule });
            },
            timer.timer());
    }
    static AutomationConditionRule condition(const std::optional<QUuid>& fieldID, const QString& value = {})
    {
        AutomationConditionRule rule = TriggerFormModel::blankCondition();
        rule.fieldID = fieldID;
        rule.value = value;
        return rule;
    }

    QUuid ordersID;
    QUuid customersID;
    QUuid orderName;
    QUuid orderStatus;
    QUuid approve;
    QUuid customerName;
    std::unique_ptr<StoreTriggerFormStore> formStore;
    ManualDraftTimer timer;
    QList<AutomationTriggerDraft> published;
};

} // namespace zavovoz::testing
