// The configuration area of each kind and the targets of an Update field step.
#include "AutomationEditor/AutomationActionFormSection.h"

#include "Automation/AutomationAppRegistry.h"
#include "AutomationEditor/AutomationAppConnectionViews.h"
#include "AutomationEditor/AutomationAppInputFieldEditor.h"
#include "AutomationEditor/AutomationAppSelectionView.h"
#include "AutomationEditor/AutomationDraftCreateRecordMappingsView.h"
#include "AutomationEditor/AutomationDraftValueTemplateEditor.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/AutomationRedditSubredditField.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

QWidget* column(const QList<QWidget*>& widgets)
{
    auto* holder = new QWidget;
    holder->setFont(DesignTokens::bodyFont.font());
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    for (QWidget* widget : widgets)
        stack->addWidget(widget);
    return holder;
}

SheetInlineHint* warning(const QString& text)
{
    auto* hint = new SheetInlineHint(text, SheetInlineHint::Tone::warning);
    hint->setObjectName(QStringLiteral("action-form-hint"));
    return hint;
}

} // namespace

QWidget* AutomationActionFormSection::configurationSection()
{
    if (m_model->isUnavailableForWebhookTrigger())
        return column({ warning(
            QStringLiteral("Replace this action with Create record, Update field, Show notification, or Use AI.")) });
    const ActionFormState& s = m_model->state();
    switch (s.kind) {
    case AutomationActionKind::updateField:
        return column({ updateFieldTargetSection() });
    case AutomationActionKind::createRecord:
        return column({ createRecordSection() });
    case AutomationActionKind::app:
        return appSection();
    case AutomationActionKind::httpRequest:
        return httpRequestSection();
    case AutomationActionKind::browseWeb: {
        auto* retired = new SheetLabel(
            QStringLiteral("Browse web is no longer available. Replace this step with another action."),
            DesignTokens::bodyFont, DesignTokens::textSecondary);
        retired->setWordWrap(true);
        retired->setObjectName(QStringLiteral("action-form-retired"));
        return column({ retired });
    }
    case AutomationActionKind::useAI:
        return column({ templateEditor(QStringLiteral("Input"), &ActionFormState::valueTemplate, true, std::nullopt) });
    case AutomationActionKind::showNotification:
        return column(
            { templateEditor(QStringLiteral("Message"), &ActionFormState::valueTemplate, true, std::nullopt) });
    }
    return column({});
}

QWidget* AutomationActionFormSection::appSection()
{
    const ActionFormState& s = m_model->state();
    using Registry = AutomationAppRegistry;
    auto* chooser = new AutomationAppSelectionView(
        Registry::app(s.appID), m_model->availableApps(), [this](const QString& appID) { m_model->selectApp(appID); });
    chooser->setObjectName(QStringLiteral("action-form-app"));
    QList<QWidget*> rows { chooser };
    if (m_model->showsAppConnectionSetup()) {
        rows.append(appConnectionSetup());
        return column(rows);
    }
    QList<AutomationTextDropdownOption> requests;
    for (const AutomationAppActionDefinition& action : m_model->appActionOptions())
        requests.append({ action.id, action.id, action.displayName });
    auto* request = new AutomationTextDropdownField(
        QStringLiteral("Request"), QStringLiteral("Choose request"), requests, s.appActionID, 260);
    request->setObjectName(QStringLiteral("action-form-app-request"));
    connect(request, &AutomationTextDropdownField::selected, this,
        [this](const QString& actionID) { m_model->selectAppAction(actionID); });
    auto* requestRow = new QWidget;
    auto* requestLayout = new QHBoxLayout(requestRow);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    requestLayout->setSpacing(8);
    requestLayout->addWidget(request, 0, Qt::AlignBottom);
    requestLayout->addWidget(appConnectionMenu(), 0, Qt::AlignBottom);
    requestLayout->addStretch(1);
    rows.append(requestRow);
    // A newly chosen request starts with its advanced inputs folded.
    if (s.appActionID != m_advancedActionID) {
        m_advancedActionID = s.appActionID;
        m_advancedExpanded = false;
    }
    AutomationAppInputContext inputs;
    inputs.sources = m_model->templateTokenSources();
    inputs.write = [this](const QString& inputID, const QString& value) {
        writeInPlace([&](ActionFormState& state) { state.appInputValues.insert(inputID, value); });
    };
    inputs.subredditList = [this] {
        m_builtSubredditField = true;
        if (!m_subredditList)
            m_subredditList = new AutomationRedditSubredditList(m_model->store(), this);
        return m_subredditList.data();
    };
    inputs.isAdvancedExpanded = m_advancedExpanded;
    inputs.advancedExpandedChanged = [this](bool open) { m_advancedExpanded = open; };
    m_builtAppInputs = true;
    rows.append(new AutomationDraftAppInputValuesView(s.appInputValues, s.appID, s.appActionID, inputs));
    return column(rows);
}

// The chosen app's connection form, shown in place of its requests.
QWidget* AutomationActionFormSection::appConnectionSetup()
{
    const ActionFormState& s = m_model->state();
    using Registry = AutomationAppRegistry;
    std::function<void()> onCancel;
    if (s.isEditingAppConnection)
        onCancel = [this] { m_model->stopEditingAppConnection(); };
    const auto onSaved = [this] { m_model->appConnectionSaved(); };
    if (s.appID == Registry::postHogAppID) {
        if (!m_postHogSetupMemory)
            m_postHogSetupMemory = std::make_shared<std::optional<AutomationPostHogConnectionView::SavedState>>();
        return new AutomationPostHogConnectionView(*m_model, m_postHogSetupMemory, onSaved, onCancel);
    }
    if (s.appID == Registry::redditAppID) {
        m_builtRedditSetup = true;
        return new AutomationRedditConnectionView(*m_model, onCancel);
    }
    return new AutomationQuorvaneConnectionView(*m_model, onSaved, onCancel);
}

QWidget* AutomationActionFormSection::appConnectionMenu()
{
    auto* button = new SheetButton(SheetButtonVariant::icon);
    button->setObjectName(QStringLiteral("action-form-app-connection-menu"));
    button->setSymbol(QStringLiteral("ellipsis"));
    button->setSymbolSize(14);
    // A menu label: hovered it shows the hover fill, also while the mouse is held on it.
    button->setShowsPress(false);
    button->setAccessibleName(QStringLiteral("App connection options"));
    button->setToolTip(QStringLiteral("App connection options"));
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("action-form-app-connection-items"));
    QAction* edit = menu->addAction(menuSymbolIcon(QStringLiteral("key")), QStringLiteral("Edit connection"));
    connect(edit, &QAction::triggered, this, [this] { m_model->beginEditingAppConnection(); });
    connect(button, &QAbstractButton::clicked, menu,
        [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

QWidget* AutomationActionFormSection::updateFieldTargetSection()
{
    const ActionFormState& s = m_model->state();
    ActionFormStore& store = m_model->store();
    QList<QWidget*> rows { targetTableDropdown() };

    const QList<LinkedRecordFieldOption> editable = store.automationEditableFieldOptions(s.targetTableID);
    auto* field = new AutomationDropdownField(QStringLiteral("Field to update"),
        AutomationDropdownField::fieldOptions(QStringLiteral("Choose target field"), editable), s.targetFieldID,
        std::nullopt, !s.targetTableID || editable.isEmpty());
    field->setObjectName(QStringLiteral("action-form-target-field"));
    connect(field, &AutomationDropdownField::selected, this, [this](const std::optional<QUuid>& value) {
        m_model->update([&](ActionFormState& state) { state.targetFieldID = value; });
    });
    rows.append(field);
    if (s.targetTableID && editable.isEmpty())
        rows.append(warning(QStringLiteral("This table does not have an editable field to update.")));

    if (m_model->needsTargetRecordLink()) {
        const QList<LinkedRecordFieldOption> links
            = store.automationTargetRecordLinkFieldOptions(m_model->automation().trigger.tableID, s.targetTableID);
        auto* link = new AutomationDropdownField(QStringLiteral("Target record"),
            AutomationDropdownField::fieldOptions(QStringLiteral("Choose linked field"), links),
            s.targetRecordLinkFieldID, 360, links.isEmpty());
        link->setObjectName(QStringLiteral("action-form-target-record"));
        connect(link, &AutomationDropdownField::selected, this, [this](const std::optional<QUuid>& value) {
            m_model->update([&](ActionFormState& state) { state.targetRecordLinkFieldID = value; });
        });
        rows.append(link);
        if (links.isEmpty()) {
            rows.append(warning(QStringLiteral("Add a single linked-record field from the trigger table to this "
                                               "target table before updating another table.")));
        }
    }
    rows.append(templateEditor(QStringLiteral("New value"), &ActionFormState::valueTemplate, true, std::nullopt));
    return column(rows);
}

QWidget* AutomationActionFormSection::createRecordSection()
{
    const ActionFormState& s = m_model->state();
    // Adds, removes and field choices redraw the form; typing a value keeps the rows.
    AutomationDraftMappingActions actions;
    actions.add = [this] {
        m_model->update([](ActionFormState& state) {
            state.createRecordMappings.append({ QUuid::createUuid(), std::nullopt, QString() });
        });
    };
    actions.remove = [this](const QUuid& id) {
        m_model->update([&](ActionFormState& state) {
            state.createRecordMappings.removeIf(
                [&](const AutomationCreateRecordFieldMapping& mapping) { return mapping.id == id; });
        });
    };
    actions.setTargetField = [this](const QUuid& id, const std::optional<QUuid>& field) {
        m_model->update([&](ActionFormState& state) {
            for (AutomationCreateRecordFieldMapping& mapping : state.createRecordMappings)
                if (mapping.id == id)
                    mapping.targetFieldID = field;
        });
    };
    actions.setValue = [this](const QUuid& id, const QString& text) {
        writeInPlace([&](ActionFormState& state) {
            for (AutomationCreateRecordFieldMapping& mapping : state.createRecordMappings)
                if (mapping.id == id)
                    mapping.valueTemplate = text;
        });
    };
    auto* mappings = new AutomationDraftCreateRecordMappingsView(s.createRecordMappings,
        m_model->store().automationEditableFieldOptions(s.targetTableID), m_model->templateTokenSources(),
        s.targetTableID, std::move(actions));
    return column({ targetTableDropdown(), mappings });
}

QWidget* AutomationActionFormSection::targetTableDropdown()
{
    auto* table = new AutomationDropdownField(QStringLiteral("Target table"),
        AutomationDropdownField::tableOptions(
            QStringLiteral("Choose target table"), m_model->store().automationTableOptions()),
        m_model->state().targetTableID, std::nullopt, false);
    table->setObjectName(QStringLiteral("action-form-target-table"));
    connect(table, &AutomationDropdownField::selected, this,
        [this](const std::optional<QUuid>& value) { m_model->selectTargetTable(value); });
    return table;
}

QWidget* AutomationActionFormSection::templateEditor(const QString& title, QString ActionFormState::*text,
    bool showsInsertMenus, const std::optional<QString>& placeholder)
{
    auto* editor = new AutomationDraftValueTemplateEditor(
        title, m_model->state().*text,
        [this, text](const QString& value) { writeInPlace([&](ActionFormState& state) { state.*text = value; }); },
        m_model->templateTokenSources(), showsInsertMenus, placeholder);
    editor->setObjectName(QStringLiteral("action-form-template"));
    return editor;
}

} // namespace zavovoz
