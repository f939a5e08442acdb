#include "DesignSystem/Json/JSONResponseExplorerNode.h"

namespace zavovoz {

QString JSONResponseExplorerNode::summary() const
{
    const auto count = children.size();
    switch (kind) {
    case Kind::object:
        return count == 1 ? QStringLiteral("1 property") : QString::number(count) + QStringLiteral(" properties");
    case Kind::array:
        return count == 1 ? QStringLiteral("1 item") : QString::number(count) + QStringLiteral(" items");
    default:
        return {};
    }
}

} // namespace zavovoz
