#include "AutomationEditor/ValuePicker/AutomationValuePickerNode.h"

#include "Support/TextServices.h"

namespace zavovoz {

QString AutomationValuePickerNode::searchText() const
{
    QStringList parts { title };
    if (subtitle)
        parts.append(*subtitle);
    if (preview)
        parts.append(*preview);
    parts.append(searchTokens);
    return parts.join(u' ').toLower();
}

bool AutomationValuePickerNode::matches(const QString& query) const
{
    const QString needle = TextServices::trimmed(query).toLower();
    return needle.isEmpty() || searchText().contains(needle);
}

bool operator==(const AutomationValuePickerNode& a, const AutomationValuePickerNode& b)
{
    return a.id == b.id && a.title == b.title && a.subtitle == b.subtitle && a.preview == b.preview
        && a.systemImage == b.systemImage && a.fallbackSystemImage == b.fallbackSystemImage
        && a.selection == b.selection && a.isDisabled == b.isDisabled && a.searchTokens == b.searchTokens
        && a.children == b.children;
}

QString AutomationValuePickerNode::helpText() const
{
    QStringList parts { title };
    if (subtitle)
        parts.append(*subtitle);
    if (preview)
        parts.append(*preview);
    return parts.join(QStringLiteral(", "));
}

} // namespace zavovoz
