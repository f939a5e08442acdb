#include "AutomationEditor/AutomationDraftHTTPRowsView.h"

#include "AutomationEditor/AutomationDraftRowParts.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "Support/UuidText.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

namespace zavovoz {

AutomationDraftHTTPRowsView::Texts AutomationDraftHTTPRowsView::texts(List list)
{
    if (list == List::headers) {
        return { QStringLiteral("Headers"), QStringLiteral("Add header"), QStringLiteral("Header name"),
            QStringLiteral("Authorization"), QStringLiteral("Header value"), QStringLiteral("Header value"),
            QStringLiteral("Remove header") };
    }
    return { QStringLiteral("Query parameters"), QStringLiteral("Add query param"), QStringLiteral("Name"),
        QStringLiteral("Query param name"), QStringLiteral("Value"), QStringLiteral("Query param value"),
        QStringLiteral("Remove query param") };
}

AutomationDraftHTTPRowsView::AutomationDraftHTTPRowsView(List list,
    const QList<AutomationDraftHTTPRowElement>& elements, const AutomationTemplateTokenSources& sources,
    AutomationDraftHTTPRowActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(list == List::headers ? QStringLiteral("http-headers") : QStringLiteral("http-query-parameters"));
    const Texts t = texts(list);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(AutomationDraftRowParts::titleLine(t.listTitle, t.addButton, 560, &m_add));
    connect(m_add, &SheetButton::clicked, this, [this] {
        if (m_actions.add)
            m_actions.add();
    });
    for (const AutomationDraftHTTPRowElement& element : elements) {
        QWidget* shown = row(t, element, sources);
        m_rows.append(shown);
        stack->addWidget(shown);
    }
}

QWidget* AutomationDraftHTTPRowsView::row(
    const Texts& t, const AutomationDraftHTTPRowElement& element, const AutomationTemplateTokenSources& sources)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("draft-row-") + UuidText::format(element.id));
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const QUuid id = element.id;

    auto* name = new SheetTextFieldChrome(SheetFieldSize::regular);
    name->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    name->setMaximumWidth(360);
    name->lineEdit()->setObjectName(QStringLiteral("draft-row-name"));
    name->lineEdit()->setText(element.name);
    name->lineEdit()->setPlaceholderText(t.namePlaceholder);
    name->lineEdit()->setAccessibleName(t.nameTitle);
    connect(name->lineEdit(), &QLineEdit::textEdited, this, [this, id](const QString& text) {
        if (m_actions.setName)
            m_actions.setName(id, text);
    });
    stack->addWidget(new SheetFormField(t.nameTitle, DesignTokens::captionFont, name));

    AutomationTemplateTextEditor* editor = nullptr;
    stack->addWidget(AutomationDraftRowParts::valueField(
        t.valueTitle, element.valueTemplate,
        [this, id](const QString& text) {
            if (m_actions.setValue)
                m_actions.setValue(id, text);
        },
        sources, t.valueAccessibilityLabel, &editor));
    stack->addWidget(AutomationDraftRowParts::actionLine(sources, editor, t.removeButton, [this, id] {
        if (m_actions.remove)
            m_actions.remove(id);
    }));
    return row;
}

} // namespace zavovoz
