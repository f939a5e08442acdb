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

} // namespace

std::optional<JSONResponseExplorerNode> JSONResponseParser::parseRoot(
    const QString& responseText, const QString& rootLabel)
{
    for (const auto& candidate : AutomationJSONSelector::jsonCandidates(responseText)) {
        if (const auto value = parseFragment(candidate))
            return makeNode(*value, std::nullopt, rootLabel, rootLabel, {}, std::nullopt);
    }
    return std::nullopt;
}

JSONResponseExplorerNode JSONResponseParser::makeNode(const QJsonValue& value, const std::optional<QString>& key,
    const std::optional<QString>& rootLabel, const QString& id, const QList<JSONResponseExplorerPathStep>& path,
    const std::optional<JSONResponseExplorerPathStep>& pathSegment)
{
    using Kind = JSONResponseExplorerNode::Kind;
    JSONResponseExplorerNode node;
    node.id = id;
    node.key = key;
    node.rootLabel = rootLabel;
    node.path = path;
    node.pathSegment = pathSegment;
    switch (value.type()) {
    case QJsonValue::Object: {
        node.kind = Kind::object;
        const auto object = value.toObject();
        auto names = object.keys();
        std::sort(names.begin(), names.end(), codePointLess);
        for (const auto& name : names) {
            const auto step = JSONResponseExplorerPathStep::member(name);
            node.children.append(
                makeNode(object.value(name), name, std::nullopt, id + "." + name, path + QList { step }, step));
        }
        break;
    }
    case QJsonValue::Array: {
        node.kind = Kind::array;
        const auto array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const auto step = JSONResponseExplorerPathStep::element(i);
            const auto index = "[" + QString::number(i) + "]";
            node.children.append(makeNode(array.at(i), index, std::nullopt, id + index, path + QList { step }, step));
        }
        break;
    }
    case QJsonValue::Double:
        node.kind = Kind::number;
        node.text = numberText(value);
        break;
    case QJsonValue::Bool:
        node.kind = Kind::boolean;
        node.flag = value.toBool();
        break;
    case QJsonValue::String:
        node.kind = Kind::string;
        node.text = value.toString();
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        node.kind = Kind::null;
        break;
    }
    return node;
}

} // namespace zavovoz
