#pragma once
// One row of the value picker: a group, a source, a JSON container, a value that can be chosen
// or a disabled information row, with the words its search looks at. The children are built
// with the node. A value; any thread.

#include "AutomationEditor/ValuePicker/AutomationValuePickerSelection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zavovoz {

struct AutomationValuePickerNode {
    QString id; // unique within one list: "group:record", "field:" + id, "search:" + id, …
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> preview;
    QString systemImage;
    QString fallbackSystemImage;
    std::optional<AutomationValuePickerSelection> selection; // none for groups and containers
    QList<AutomationValuePickerNode> children;
    bool isDisabled = false;
    QStringList searchTokens;

    bool isSelectable() const { return selection.has_value() && !isDisabled; }
    // Title, subtitle, preview and search tokens joined by spaces, lower-cased.
    QString searchText() const;
    // A blank query, or the trimmed, lower-cased query inside the search text.
    bool matches(const QString& query) const;
    // The title, subtitle and preview, those present, joined by ", ".
    QString helpText() const;

    // Every field, the children included.
    friend bool operator==(const AutomationValuePickerNode& a, const AutomationValuePickerNode& b);
};

} // namespace zavovoz
