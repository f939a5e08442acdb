// The configuration of an HTTP request step: method, URL, query parameters, headers and, for
// POST, the body.
#include "AutomationEditor/AutomationActionFormSection.h"

#include "AutomationEditor/AutomationDraftHTTPRowsView.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "DesignSystem/DesignTokens.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <algorithm>

namespace zavovoz {

namespace {

template <class Element> QList<AutomationDraftHTTPRowElement> httpRowElements(const QList<Element>& list)
{
    QList<AutomationDraftHTTPRowElement> elements;
    for (const Element& element : list)
        elements.append({ element.id, element.name, element.valueTemplate });
    return elements;
}

template <class Element> Element* httpElementWithID(QList<Element>& list, const QUuid& id)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const Element& element) { return element.id == id; });
    return found == list.end() ? nullptr : &*found;
}

} // namespace

template <class Element>
QWidget* AutomationActionFormSection::httpRows(int list, QList<Element> ActionFormState::*member)
{
    // Adds and removes change which rows there are: the form is drawn anew. Typing keeps the rows.
    AutomationDraftHTTPRowActions actions;
    actions.add = [this, member] {
        m_model->update([&](ActionFormState& state) {
            Element element;
            element.id = QUuid::createUuid();
            (state.*member).append(element);
        });
    };
    actions.remove = [this, member](const QUuid& id) {
        m_model->update([&](ActionFormState& state) {
            (state.*member).removeIf([&](const Element& element) { return element.id == id; });
        });
    };
    actions.setName = [this, member](const QUuid& id, const QString& text) {
        writeInPlace([&](ActionFormState& state) {
            if (Element* element = httpElementWithID(state.*member, id))
                element->name = text;
        });
    };
    actions.setValue = [this, member](const QUuid& id, const QString& text) {
        writeInPlace([&](ActionFormState& state) {
            if (Element* element = httpElementWithID(state.*member, id))
                element->valueTemplate = text;
        });
    };
    return new AutomationDraftHTTPRowsView(AutomationDraftHTTPRowsView::List(list),
        httpRowElements(m_model->state().*member), m_model->templateTokenSources(), std::move(actions));
}

QWidget* AutomationActionFormSection::httpRequestSection()
{
    const ActionFormState& s = m_model->state();
    auto* holder = new QWidget;
    holder->setFont(DesignTokens::bodyFont.font());
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    QList<AutomationTextDropdownOption> methods;
    for (const AutomationHTTPMethod value : { AutomationHTTPMethod::get, AutomationHTTPMethod::post })
        methods.append({ rawValue(value), rawValue(value), rawValue(value) });
    auto* method = new AutomationTextDropdownField(
        QStringLiteral("Method"), QStringLiteral("Choose method"), methods, rawValue(s.httpMethod), 140);
    method->comboBox()->setObjectName(QStringLiteral("http-method"));
    connect(method, &AutomationTextDropdownField::selected, this, [this](const QString& value) {
        const AutomationHTTPMethod chosen
            = value == rawValue(AutomationHTTPMethod::post) ? AutomationHTTPMethod::post : AutomationHTTPMethod::get;
        m_model->update([&](ActionFormState& state) { state.httpMethod = chosen; });
    });
    stack->addWidget(method);

    stack->addWidget(templateEditor(QStringLiteral("URL"), &ActionFormState::valueTemplate, false,
        QStringLiteral("https://api.example.com/users")));
    stack->addWidget(
        httpRows(int(AutomationDraftHTTPRowsView::List::queryParameters), &ActionFormState::httpQueryParameters));
    stack->addWidget(httpRows(int(AutomationDraftHTTPRowsView::List::headers), &ActionFormState::httpHeaders));
    if (s.httpMethod == AutomationHTTPMethod::post) {
        stack->addWidget(templateEditor(QStringLiteral("Body"), &ActionFormState::httpBodyTemplate, false,
            QStringLiteral("{\"name\":\"{{field:...}}\"}")));
    }
    return holder;
}

} // namespace zavovoz
