// The configuration of an HTTP request step: method, URL, query parameters, headers and, for
// POST, the body.
#include "AutomationEditor/AutomationActionFormSection.h"

#include "AutomationEditor/AutomationDraftHTTPRowsView.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetFormField.h"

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

    auto* method = new QComboBox;
    method->setObjectName(QStringLiteral("http-method"));
    method->setAccessibleName(QStringLiteral("Method"));
    method->setPlaceholderText(QStringLiteral("Choose method"));
    method->setFont(DesignTokens::bodyFont.font());
    for (const AutomationHTTPMethod value : { AutomationHTTPMethod::get, AutomationHTTPMethod::post })
        method->addItem(rawValue(value), rawValue(value));
    method->setCurrentIndex(s.httpMethod == AutomationHTTPMethod::post ? 1 : 0);
    connect(method, &QComboBox::activated, this, [this](int index) {
        const AutomationHTTPMethod chosen = index == 1 ? AutomationHTTPMethod::post : AutomationHTTPMethod::get;
        m_model->update([&](ActionFormState& state) { state.httpMethod = chosen; });
    });
    auto* methodField = new SheetFormField(QStringLiteral("Method"), DesignTokens::captionFont, method);
    methodField->setMaximumWidth(140);
    stack->addWidget(methodField);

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
