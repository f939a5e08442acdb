#pragma once
// The headers or the query parameters of an HTTP request step: a title line with its add button
// and one row per element (a plain-text name, a value template, the "Choose value" menu and a
// remove button), rows in list order and known by the element's id. The list lives with the
// caller: the view reports adds, removes and edits and shows what it is given. Names are neither
// trimmed nor checked. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>

namespace zavovoz {

class SheetButton;

struct AutomationDraftHTTPRowElement {
    QUuid id;
    QString name;
    QString valueTemplate;
};

struct AutomationDraftHTTPRowActions {
    std::function<void()> add;
    std::function<void(const QUuid&)> remove;
    std::function<void(const QUuid&, const QString&)> setName;
    std::function<void(const QUuid&, const QString&)> setValue;
};

class AutomationDraftHTTPRowsView : public QWidget {
    Q_OBJECT
public:
    enum class List { headers, queryParameters };
    struct Texts {
        QString listTitle;
        QString addButton;
        QString nameTitle;
        QString namePlaceholder;
        QString valueTitle;
        QString valueAccessibilityLabel;
        QString removeButton;
    };
    static Texts texts(List list);

    AutomationDraftHTTPRowsView(List list, const QList<AutomationDraftHTTPRowElement>& elements,
        const AutomationTemplateTokenSources& sources, AutomationDraftHTTPRowActions actions,
        QWidget* parent = nullptr);

    SheetButton* addButton() const { return m_add; }
    // The row of each element, in list order.
    QList<QWidget*> rows() const { return m_rows; }

private:
    QWidget* row(const Texts& texts, const AutomationDraftHTTPRowElement& element,
        const AutomationTemplateTokenSources& sources);

    AutomationDraftHTTPRowActions m_actions;
    SheetButton* m_add = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace zavovoz
