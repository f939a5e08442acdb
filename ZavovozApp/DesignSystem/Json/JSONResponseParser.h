#pragma once
// Turns a response text into the explorer's node tree: the whole text first, then the body after
// a "Body:" line; lone scalars count as documents. Pure functions; any thread.

#include "DesignSystem/Json/JSONResponseExplorerNode.h"

#include <QJsonValue>
#include <QStringList>

namespace zavovoz {

class JSONResponseParser {
public:
    // The root of the tree, or none when no candidate text holds JSON.
    static std::optional<JSONResponseExplorerNode> parseRoot(const QString& responseText, const QString& rootLabel);

    // A node and its whole subtree for one parsed value.
    static JSONResponseExplorerNode makeNode(const QJsonValue& value, const std::optional<QString>& key,
        const std::optional<QString>& rootLabel, const QString& id, const QList<JSONResponseExplorerPathStep>& path,
        const std::optional<JSONResponseExplorerPathStep>& pathSegment);
};

} // namespace zavovoz
