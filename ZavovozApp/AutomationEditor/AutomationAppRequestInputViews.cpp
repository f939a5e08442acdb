#include "AutomationEditor/AutomationAppRequestInputViews.h"

#include "AutomationEditor/AutomationTextInputFields.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "Support/TextServices.h"

#include <QVBoxLayout>
#include <algorithm>

namespace zavovoz {

namespace {

using Registry = AutomationAppRegistry;

} // namespace

// --- company search ---

QString AutomationQuorvaneCompanySearchInputView::searchMode(const QMap<QString, QString>& inputValues)
{
    const QString stored = TextServices::trimmed(inputValues.value(Registry::searchModeInputID));
    if (stored == Registry::searchModeSingle || stored == Registry::searchModeMany)
        return stored;
    // "locations" has no editor but is among the request's defaults, so it counts too.
    static const QStringList filters { Registry::industriesInputID, Registry::locationsInputID,
        Registry::locationNameInputID, Registry::minRevenueInputID, Registry::maxRevenueInputID,
        Registry::minEmployeesInputID, Registry::maxEmployeesInputID };
    for (const QString& key : filters)
        if (!TextServices::trimmed(inputValues.value(key)).isEmpty())
            return Registry::searchModeMany;
    return Registry::searchModeSingle;
}

AutomationQuorvaneCompanySearchInputView::AutomationQuorvaneCompanySearchInputView(
    const QMap<QString, QString>& inputValues, const AutomationAppActionDefinition& actionDefinition,
    const AutomationTemplateTokenSources& sources, AutomationAppInputWrite write, QWidget* parent)
    : QWidget(parent)
    , m_definition(actionDefinition)
    , m_sources(sources)
    , m_write(std::move(write))
    , m_values(inputValues)
    , m_modePicker(new SheetSegmentedControl({ { Registry::searchModeMany, QStringLiteral("Many companies") },
                                                 { Registry::searchModeSingle, QStringLiteral("One company") } },
          searchMode(inputValues), 28))
{
    setObjectName(QStringLiteral("automation.company-search-input"));
    QVBoxLayout* column = appInputColumn(this, 12);

    auto* modeBlock = new QWidget;
    QVBoxLayout* modeColumn = appInputColumn(modeBlock, 8);
    modeColumn->addWidget(
        new SheetLabel(QStringLiteral("Search mode"), DesignTokens::captionFont, DesignTokens::textSecondary));
    m_modePicker->setObjectName(QStringLiteral("company-search-mode"));
    m_modePicker->setAccessibleName(QStringLiteral("Search mode"));
    m_modePicker->setFixedWidth(280);
    connect(m_modePicker, &SheetSegmentedControl::selectionWritten, this,
        [this](const QVariant& mode) { this->write(Registry::searchModeInputID, mode.toString()); });
    modeColumn->addWidget(m_modePicker);
    column->addWidget(modeBlock);

    m_query = addEditor(column, Registry::queryInputID, 360);
    addEditor(column, Registry::countryInputID, 220);

    m_filters = new QWidget;
    QVBoxLayout* filterColumn = appInputColumn(m_filters, 12);
    const QList<QPair<QString, int>> filters {
        { Registry::industriesInputID, 360 },
        { Registry::locationTypeInputID, 220 },
        { Registry::locationNameInputID, 360 },
        { Registry::locationCountryInputID, 220 },
        { Registry::minRevenueInputID, 220 },
        { Registry::maxRevenueInputID, 220 },
        { Registry::minEmployeesInputID, 220 },
        { Registry::maxEmployeesInputID, 220 },
        { Registry::excludeHoldingInputID, 220 },
        { Registry::excludeENKInputID, 220 },
        { Registry::sortByInputID, 220 },
        { Registry::sortDirectionInputID, 220 },
        { Registry::limitInputID, 220 },
        { Registry::offsetInputID, 220 },
    };
    for (const auto& [inputID, width] : filters)
        addEditor(filterColumn, inputID, width);
    column->addWidget(m_filters);
    showMode();
}

AutomationAppInputFieldEditor* AutomationQuorvaneCompanySearchInputView::editor(const QString& inputID) const
{
    for (AutomationAppInputFieldEditor* editor : m_editors)
        if (editor->field().id == inputID)
            return editor;
    return nullptr;
}

AutomationAppInputFieldEditor* AutomationQuorvaneCompanySearchInputView::addEditor(
    QLayout* layout, const QString& inputID, int maxWidth)
{
    const auto& fields = m_definition.inputFields;
    const auto field
        = std::find_if(fields.begin(), fields.end(), [&](const auto& input) { return input.id == inputID; });
    if (field == fields.end())
        return nullptr;
    auto* editor = new AutomationAppInputFieldEditor(
        m_values, *field, m_sources, maxWidth, [this](const QString& id, const QString& value) { write(id, value); });
    m_editors.append(editor);
    layout->addWidget(editor);
    return editor;
}

void AutomationQuorvaneCompanySearchInputView::write(const QString& inputID, const QString& value)
{
    m_values.insert(inputID, value);
    m_write(inputID, value);
    showMode();
}

void AutomationQuorvaneCompanySearchInputView::showMode()
{
    const bool many = searchMode() == Registry::searchModeMany;
    m_modePicker->setSelection(searchMode());
    if (m_query)
        m_query->setVisible(!many);
    m_filters->setVisible(many);
}

// --- PostHog event fetch ---

AutomationPostHogFetchUserEventsInputView::AutomationPostHogFetchUserEventsInputView(
    const QMap<QString, QString>& inputValues, const AutomationTemplateTokenSources& sources,
    AutomationAppInputWrite write, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("posthog-fetch-inputs"));
    QVBoxLayout* column = appInputColumn(this, 12);
    const auto writer
        = [write](const QString& inputID) { return [write, inputID](const QString& text) { write(inputID, text); }; };
    m_user = new AutomationInlineTemplateTextField(QStringLiteral("User ID"),
        QStringLiteral("Email or PostHog distinct ID"), inputValues.value(Registry::distinctIdInputID), sources, 360,
        writer(Registry::distinctIdInputID));
    m_event = new AutomationInlineTemplateTextField(QStringLiteral("Event name"), QStringLiteral("Any event"),
        inputValues.value(Registry::eventInputID), sources, 360, writer(Registry::eventInputID));
    m_days = new AutomationPlainTextField(QStringLiteral("Last days"), QStringLiteral("30"),
        inputValues.value(Registry::lookbackDaysInputID), writer(Registry::lookbackDaysInputID));
    m_limit = new AutomationPlainTextField(QStringLiteral("Max events"), QStringLiteral("20"),
        inputValues.value(Registry::limitInputID), writer(Registry::limitInputID));
    for (QWidget* input : { static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_event),
             static_cast<QWidget*>(m_days), static_cast<QWidget*>(m_limit) })
        column->addWidget(input);
}

} // namespace zavovoz
