#include "DesignSystem/Json/JSONResponseExplorerOutline.h"

namespace zavovoz {

namespace {

using Node = JSONResponseExplorerNode;
using Role = JSONResponseExplorerOutline::Role;
using Run = JSONResponseExplorerOutline::Run;

constexpr int initiallyFoldedDepth = 3;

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

QString omittedText(const Node& node)
{
    const qsizetype count = node.omittedChildren;
    const QString noun = node.kind == Node::Kind::object
        ? (count == 1 ? QStringLiteral(" more property") : QStringLiteral(" more properties"))
        : (count == 1 ? QStringLiteral(" more item") : QStringLiteral(" more items"));
    return QStringLiteral("... ") + QString::number(count) + noun;
}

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
    const auto changed = m_changed.constFind(node.path.identity());
    return changed == m_changed.cend() ? depth < initiallyFoldedDepth : changed->expanded;
}

void JSONResponseExplorerOutline::toggle(const JSONResponseExplorerNode& node, int depth)
{
    if (!node.isContainer())
        return;
    const void* key = node.path.identity();
    const bool expand = !isExpanded(node, depth);
    // A node's children are rebuilt when it opens again, so what changed inside is forgotten.
    for (auto it = m_changed.begin(); it != m_changed.end();) {
        if (it.key() != key && it->path.startsWith(node.path))
            it = m_changed.erase(it);
        else
            ++it;
    }
    if (expand == (depth < initiallyFoldedDepth))
        m_changed.remove(key);
    else
        m_changed.insert(key, Change { node.path, expand });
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
        const bool allBuilt = node.omittedChildren == 0;
        for (qsizetype i = 0; i < node.children.size(); ++i)
            appendRows(rows, node.children.at(i), depth + 1, allBuilt && i == node.children.size() - 1);
        if (!allBuilt)
            rows.append(Row { depth + 1, nullptr, false, { { omittedText(node), Role::tertiary } } });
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
