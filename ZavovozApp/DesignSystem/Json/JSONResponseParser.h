#pragma once
// Turns a response text into the explorer's node tree: the whole text first, then the body after
// a "Body:" line; lone scalars count as documents. Pure functions; any thread.

#include "DesignSystem/Json/JSONResponseExplorerNode.h"

#include <QJsonValue>
#include <QStringList>

namespace zavovoz {

class JSONResponseParser {
public:
    // The most nodes one tree holds, the root included: far more rows than anyone reads, few
    // enough that building and showing them stays quick. Past it, each container keeps the
    // children built so far and counts the rest as left out, in document order.
    static constexpr qsizetype maximumNodes = 10'000;

    // The root of the tree, or none when no candidate text holds JSON.
    static std::optional<JSONResponseExplorerNode> parseRoot(const QString& responseText, const QString& rootLabel);

    // A node and its subtree for one parsed value, within maximumNodes.
    static JSONResponseExplorerNode makeNode(const QJsonValue& value, const std::optional<QString>& key,
        const std::optional<QString>& rootLabel, const JSONResponseExplorerNodeID& id,
        const JSONResponseExplorerPath& path, const std::optional<JSONResponseExplorerPathStep>& pathSegment);
};

} // namespace zavovoz
