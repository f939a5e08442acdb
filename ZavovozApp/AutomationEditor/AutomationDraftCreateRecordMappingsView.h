#pragma once
// The field values of a Create record step: "Field values" with "Add field" (disabled while no
// target table is chosen), a warning when the chosen table has no field a new record may set,
// and one row per mapping: the target field dropdown, the value template, the "Choose value"
// menu and "Remove field". Duplicates and fields the table no longer offers are left as they
// are. The list lives with the caller, to whom the view reports every change. Owned by its Qt
// parent; main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"
#include "Model/Automation/AutomationCreateRecordFieldMapping.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace zavovoz {

class SheetButton;

struct AutomationDraftMappingActions {
    std::function<void()> add;
    std::function<void(const QUuid&)> remove;
    std::function<void(const QUuid&, const std::optional<QUuid>&)> setTargetField;
    std::function<void(const QUuid&, const QString&)> setValue;
};

class AutomationDraftCreateRecordMappingsView : public QWidget {
    Q_OBJECT
public:
    // `sources` gives the fields of the trigger's table as its field options.
    AutomationDraftCreateRecordMappingsView(const QList<AutomationCreateRecordFieldMapping>& mappings,
        const QList<LinkedRecordFieldOption>& targetFieldOptions, const AutomationTemplateTokenSources& sources,
        const std::optional<QUuid>& targetTableID, AutomationDraftMappingActions actions, QWidget* parent = nullptr);

    SheetButton* addButton() const { return m_add; }
    QList<QWidget*> rows() const { return m_rows; }

private:
    AutomationDraftMappingActions m_actions;
    SheetButton* m_add = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace zavovoz
