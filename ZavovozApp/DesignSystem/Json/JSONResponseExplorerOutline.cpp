#include "DesignSystem/Json/JSONResponseExplorerOutline.h"

namespace zavovoz {

namespace {

using Node = JSONResponseExplorerNode;
using Role = JSONResponseExplorerOutline::Role;
using Run = JSONResponseExplorerOutline::Run;

constexpr int initiallyFoldedDepth = 3;

// A path written so that one path's key is a prefix of exactly its descendants' keys.
QString pathKey(const QList<JSONResponseExplorerPathStep>& path)
{
    QString key;
    for (const auto& step : path) {
        if (step.kind == JSONResponseExplorerPathStep::Kind::index)
            key += "/#" + QString::number(step.index);
        else
            key += "/." + QString(step.key).replace('\\', "\\\\").replace('/', "\\/");
    }
    return key + '/';
}

QList<Run> keyPart(const Node& node)
{
    if (!node.key)
        return { { node.rootLabel.value_or(QString()) + ' ', Role::primary } };
    return { { *node.key, Role::key }, { QStringLiteral(": "), Role::secondary } };
}

Run valueRun(const Node& node)
{
    switch (node.kind) {
    case Node::Kind::string:
        return { JSONResponseExplorerOutline::quotedString(node.text), Role::string };
    case Node::Kind::number:
        return { node.text, Role::number };
    case Node::Kind::boolean:
        return { node.flag ? QStringLiteral("true") : QStringLiteral("false"), Role::boolean };
    default:
        return { QStringLiteral("null"), Role::tertiary };
    }
}

const Run comma { QStringLiteral(","), Role::secondary };

} // namespace

QString JSONResponseExplorerOutline::Row::text() const
{
    QString result;
    for (const auto& run : runs)
        result += run.text;
    return result;
}

JSONResponseExplorerOutline::JSONResponseExplorerOutline(JSONResponseExplorerNode root)
    : m_root(std::move(root))
{
}

QString JSONResponseExplorerOutline::quotedString(const QString& text)
{
    QString escaped = text;
    escaped.replace('\\', QStringLiteral("\\\\"))
        .replace('"', QStringLiteral("\\\""))
        .replace('\n', QStringLiteral("\\n"))
        .replace('\r', QStringLiteral("\\r"))
        .replace('\t', QStringLiteral("\\t"));
    return '"' + escaped + '"';
}

bool JSONResponseExplorerOutline::isExpanded(const JSONResponseExplorerNode& node, int depth) const
{
    if (!node.isContainer())
        return false;
    return m_changed.value(pathKey(node.path), depth < initiallyFoldedDepth);
}

void JSONResponseExplorerOutline::toggle(const JSONResponseExplorerNode& node, int depth)
{
    if (!node.isContainer())
        return;
    const auto key = pathKey(node.path);
    const bool expand = !isExpanded(node, depth);
    // A node's children are rebuilt when it opens again, so what changed inside is forgotten.
    for (auto it = m_changed.begin(); it != m_changed.end();) {
        if (it.key().startsWith(key) && it.key() != key)
            it = m_changed.erase(it);
        else
            ++it;
    }
    if (expand == (depth < initiallyFoldedDepth))
        m_changed.remove(key);
    else
        m_changed.insert(key, expand);
}

QList<JSONResponseExplorerOutline::Row> JSONResponseExplorerOutline::rows() const
{
    QList<Row> rows;
    appendRows(rows, m_root, 0, true);
    return rows;
}

void JSONResponseExplorerOutline::appendRows(
    QList<Row>& rows, const JSONResponseExplorerNode& node, int depth, bool isLast) const
{
    Row row { depth, &node, isExpanded(node, depth), keyPart(node) };
    if (!node.isContainer()) {
        row.runs.append(valueRun(node));
        if (!isLast)
            row.runs.append(comma);
        rows.append(row);
        return;
    }
    const bool isObject = node.kind == Node::Kind::object;
    const QString opening = isObject ? QStringLiteral("{") : QStringLiteral("[");
    const QString closing = isObject ? QStringLiteral("}") : QStringLiteral("]");
    row.runs.append({ opening, Role::primary });
    if (row.isExpanded) {
        row.runs.append({ ' ' + node.summary(), Role::tertiary });
        rows.append(row);
        for (qsizetype i = 0; i < node.children.size(); ++i)
            appendRows(rows, node.children.at(i), depth + 1, i == node.children.size() - 1);
        Row closingRow { depth, nullptr, false, { { closing, Role::primary } } };
        if (!isLast)
            closingRow.runs.append(comma);
        rows.append(closingRow);
        return;
    }
    row.runs.append({ QStringLiteral(" ... "), Role::tertiary });
    row.runs.append({ closing, Role::primary });
    if (!isLast)
        row.runs.append(comma);
    row.runs.append({ ' ' + node.summary(), Role::tertiary });
    rows.append(row);
}

} // namespace zavovoz
