#include "DesignSystem/Json/JSONResponseParser.h"

#include "Automation/AutomationJSONSelector.h"
#include "Support/TextServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <algorithm>

namespace zavovoz {

namespace {

// QJsonDocument takes only objects and arrays; a one-element array around the text accepts
// lone scalars, and the element count rejects texts such as "1, 2".
std::optional<QJsonValue> parseFragment(const QString& candidate)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson("[" + candidate.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

bool codePointLess(const QString& a, const QString& b)
{
    const auto left = a.toUcs4();
    const auto right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QString numberText(const QJsonValue& value)
{
    const auto variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return QString::number(variant.toLongLong());
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

using Node = JSONResponseExplorerNode;
using Path = JSONResponseExplorerPath;
using Step = JSONResponseExplorerPathStep;

// Builds depth first; `budget` is the number of nodes still to be made. Each child takes its
// parent's path and id and adds one step, sharing the rest.
Node build(const QJsonValue& value, const std::optional<QString>& key, const std::optional<QString>& rootLabel,
    const JSONResponseExplorerNodeID& id, const Path& path, const std::optional<Step>& pathSegment,
    const QString& label, qsizetype& budget)
{
    Node node;
    node.id = id;
    node.key = key;
    node.rootLabel = rootLabel;
    node.path = path;
    node.pathSegment = pathSegment;
    const auto addChild = [&](const QJsonValue& childValue, const QString& childKey, const Step& step) {
        const Path childPath = path.appending(step);
        --budget;
        node.children.append(build(childValue, childKey, std::nullopt, JSONResponseExplorerNodeID(label, childPath),
            childPath, step, label, budget));
    };
    switch (value.type()) {
    case QJsonValue::Object: {
        node.kind = Node::Kind::object;
        const auto object = value.toObject();
        auto names = object.keys();
        std::sort(names.begin(), names.end(), codePointLess);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (budget <= 0) {
                node.omittedChildren = names.size() - i;
                break;
            }
            addChild(object.value(names.at(i)), names.at(i), Step::member(names.at(i)));
        }
        break;
    }
    case QJsonValue::Array: {
        node.kind = Node::Kind::array;
        const auto array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (budget <= 0) {
                node.omittedChildren = array.size() - i;
                break;
            }
            addChild(array.at(i), "[" + QString::number(i) + "]", Step::element(i));
        }
        break;
    }
    case QJsonValue::Double:
        node.kind = Node::Kind::number;
        node.text = numberText(value);
        break;
    case QJsonValue::Bool:
        node.kind = Node::Kind::boolean;
        node.flag = value.toBool();
        break;
    case QJsonValue::String:
        node.kind = Node::Kind::string;
        node.text = value.toString();
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        node.kind = Node::Kind::null;
        break;
    }
    return node;
}

} // namespace

std::optional<JSONResponseExplorerNode> JSONResponseParser::parseRoot(
    const QString& responseText, const QString& rootLabel)
{
    for (const auto& candidate : AutomationJSONSelector::jsonCandidates(responseText)) {
        if (const auto value = parseFragment(candidate))
            return makeNode(
                *value, std::nullopt, rootLabel, JSONResponseExplorerNodeID(rootLabel, {}), {}, std::nullopt);
    }
    return std::nullopt;
}

JSONResponseExplorerNode JSONResponseParser::makeNode(const QJsonValue& value, const std::optional<QString>& key,
    const std::optional<QString>& rootLabel, const JSONResponseExplorerNodeID& id, const JSONResponseExplorerPath& path,
    const std::optional<JSONResponseExplorerPathStep>& pathSegment)
{
    qsizetype budget = maximumNodes - 1;
    return build(value, key, rootLabel, id, path, pathSegment, id.rootLabel(), budget);
}

} // namespace zavovoz
