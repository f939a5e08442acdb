#include "DesignSystem/Json/JSONResponseExplorerNode.h"

#include <algorithm>

namespace zavovoz {

QList<JSONResponseExplorerPathStep> JSONResponseExplorerPath::steps() const
{
    QList<JSONResponseExplorerPathStep> steps(size());
    qsizetype at = steps.size();
    for (const Link* link = m_last.get(); link; link = link->parent.get())
        steps[--at] = link->step;
    return steps;
}

JSONResponseExplorerPath JSONResponseExplorerPath::appending(const JSONResponseExplorerPathStep& step) const
{
    JSONResponseExplorerPath longer;
    longer.m_last = std::make_shared<const Link>(Link { m_last, step, size() + 1 });
    return longer;
}

bool JSONResponseExplorerPath::startsWith(const JSONResponseExplorerPath& ancestor) const
{
    const Link* link = m_last.get();
    while (link && link->size > ancestor.size())
        link = link->parent.get();
    return link == ancestor.m_last.get();
}

QString JSONResponseExplorerNodeID::toString() const
{
    QString text = m_rootLabel;
    for (const JSONResponseExplorerPathStep& step : m_path.steps()) {
        if (step.kind == JSONResponseExplorerPathStep::Kind::key)
            text += u'.' + step.key;
        else
            text += u'[' + QString::number(step.index) + u']';
    }
    return text;
}

QString JSONResponseExplorerNode::summary() const
{
    const auto count = children.size() + omittedChildren;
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
