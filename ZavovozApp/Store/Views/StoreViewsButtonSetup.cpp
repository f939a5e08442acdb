// The button field setup: what a column's setup starts from and how a setup is applied.
#include "Store/Views/StoreViews.h"

#include "Model/FieldOptions.h"
#include "Model/Workbook.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

QString buttonSetupDefaultLabel() { return QStringLiteral("Run"); }

} // namespace

std::optional<ButtonFieldSetup> StoreViews::buttonFieldSetup(qint64 column) const
{
    if (m_store.workbook().sheets().isEmpty())
        return std::nullopt;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const std::optional<ButtonFieldOptions> button = table.fieldOptions().value(column).button;
    if (!button)
        return std::nullopt;
    return ButtonFieldSetup { column, table.fieldName(std::max<qint64>(1, column)), button->action, button->label,
        button->recipientFieldID, button->smsBodyTemplate, button->emailSubjectTemplate, button->emailBodyTemplate };
}

ButtonFieldSetup StoreViews::defaultButtonFieldSetup(qint64 column, ButtonFieldAction action) const
{
    ButtonFieldSetup setup;
    setup.column = column;
    if (!m_store.workbook().sheets().isEmpty())
        setup.fieldName = m_store.workbook().activeSheet().fieldName(std::max<qint64>(1, column));
    setup.action = action;
    setup.label = buttonSetupDefaultLabel();
    return setup;
}

void StoreViews::applyButtonFieldSetup(const ButtonFieldSetup& setup)
{
    if (!m_store.admitChange([this, setup] { applyButtonFieldSetup(setup); }))
        return;
    if (m_store.workbook().sheets().isEmpty() || !m_store.ensureCanEdit())
        return;
    const qint64 column = std::max<qint64>(1, setup.column);
    SpreadsheetSheet table = m_store.workbook().activeSheet();
    table.mutableColumnTypes().insert(column, SheetColumnType::button);
    QString label = TextServices::trimmed(setup.label);
    if (label.isEmpty())
        label = buttonSetupDefaultLabel();
    // Only the label is edited here; the action, recipient and templates start over.
    FieldOptions options;
    options.button = ButtonFieldOptions(ButtonFieldAction::sendSMS, label, std::nullopt, {}, {}, {});
    table.mutableFieldOptions().insert(column, options);
    if (column > table.columnCountHint()) {
        table.setColumnCountHint(column);
        table.ensureStableIdentifiers();
    }
    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(table);
    m_store.setWorkbook(workbook);
    m_store.invalidateVisibleGrid();
    renameColumn(column, setup.fieldName);
    m_areas.dirtyMarks().markFieldDirty(column);
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Button field configured"));
}

} // namespace zavovoz
