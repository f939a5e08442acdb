#include "AutomationEditor/ValuePicker/AutomationValuePickerContent.h"

#include "DesignSystem/Json/JSONResponseParser.h"
#include "Model/SheetColumnType.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <utility>

namespace zavovoz {

namespace {

using Node = AutomationValuePickerNode;
using Source = AutomationValuePickerContent::JSONValueSource;
using ExplorerNode = JSONResponseExplorerNode;

constexpr qsizetype pickerResultRows = 5;
constexpr qsizetype pickerPreviewLength = 80;

QString pickerPathToken(const AutomationJSONPath& path) { return path.encodedToken().value_or(QStringLiteral("root")); }

AutomationJSONPathSegment pickerSegment(const JSONResponseExplorerPathStep& step)
{
    return step.kind == JSONResponseExplorerPathStep::Kind::index ? AutomationJSONPathSegment::index(step.index)
                                                                  : AutomationJSONPathSegment::key(step.key);
}

qsizetype pickerChildCount(const ExplorerNode& node) { return node.children.size() + node.omittedChildren; }

Node pickerJsonNode(const ExplorerNode& value, const Source& source, const QString& breadcrumb,
    const AutomationJSONPath& path, const std::optional<QString>& titleOverride);

Node pickerJsonListNode(const ExplorerNode& value, const Source& source, const QString& breadcrumb,
    const AutomationJSONPath& path, const QString& label, const QStringList& tokens, const QString& childBreadcrumb)
{
    const QString idBase = source.idPrefix + u':' + pickerPathToken(path);
    const QString summary = AutomationValuePickerContent::valueSummary(value);
    Node list { idBase, label, breadcrumb, summary, QStringLiteral("list.bullet"), QStringLiteral("list.bullet"),
        std::nullopt, {}, false, tokens };
    if (!value.children.isEmpty())
        list.children.append(pickerJsonNode(value.children.first(), source, childBreadcrumb,
            path.appending(AutomationJSONPathSegment::firstItem()), QStringLiteral("First result")));
    list.children.append({ idBase + QStringLiteral(":count"), QStringLiteral("Number of results"), label,
        QString::number(pickerChildCount(value)), QStringLiteral("number"), QStringLiteral("number"),
        source.selection(path.appending(AutomationJSONPathSegment::count())), {}, false,
        tokens + QStringList { QStringLiteral("count") } });
    for (qsizetype i = 0; i < std::min(value.children.size(), pickerResultRows); ++i) {
        const ExplorerNode& element = value.children.at(i);
        if (!element.pathSegment || element.pathSegment->kind != JSONResponseExplorerPathStep::Kind::index)
            continue;
        const qsizetype index = element.pathSegment->index;
        list.children.append(pickerJsonNode(element, source, childBreadcrumb,
            path.appending(AutomationJSONPathSegment::index(index)), QStringLiteral("Result %1").arg(index + 1)));
    }
    list.children.append({ idBase + QStringLiteral(":all-results"), QStringLiteral("All results"), label, summary,
        QStringLiteral("list.bullet"), QStringLiteral("list.bullet"), source.selection(path), {}, false, tokens });
    return list;
}

Node pickerJsonNode(const ExplorerNode& value, const Source& source, const QString& breadcrumb,
    const AutomationJSONPath& path, const std::optional<QString>& titleOverride)
{
    QString label;
    if (titleOverride)
        label = *titleOverride;
    else if (value.key)
        label = *value.key;
    else if (value.pathSegment)
        label = pickerSegment(*value.pathSegment).displayTitle();
    else
        label = QStringLiteral("Value");
    const QStringList tokens { source.title, source.context, path.displayTitle(), breadcrumb };
    const QString childBreadcrumb = breadcrumb.isEmpty() ? label : breadcrumb + QStringLiteral(" > ") + label;
    const QString id = source.idPrefix + u':' + pickerPathToken(path);
    const QString summary = AutomationValuePickerContent::valueSummary(value);

    switch (value.kind) {
    case ExplorerNode::Kind::object: {
        Node object { id, label, breadcrumb, summary, QStringLiteral("curlybraces"), QStringLiteral("curlybraces"),
            std::nullopt, {}, false, tokens };
        for (const ExplorerNode& member : value.children) {
            const AutomationJSONPathSegment segment = member.pathSegment
                ? pickerSegment(*member.pathSegment)
                : AutomationJSONPathSegment::key(member.key.value_or(QString()));
            object.children.append(
                pickerJsonNode(member, source, childBreadcrumb, path.appending(segment), std::nullopt));
        }
        object.children.append({ id + QStringLiteral(":all"), QStringLiteral("All values here"), label, summary,
            QStringLiteral("curlybraces"), QStringLiteral("curlybraces"), source.selection(path), {}, false, tokens });
        return object;
    }
    case ExplorerNode::Kind::array:
        return pickerJsonListNode(value, source, breadcrumb, path, label, tokens, childBreadcrumb);
    case ExplorerNode::Kind::string:
    case ExplorerNode::Kind::number:
    case ExplorerNode::Kind::boolean:
    case ExplorerNode::Kind::null:
        break;
    }
    QString symbol = QStringLiteral("minus.circle");
    if (value.kind == ExplorerNode::Kind::string)
        symbol = QStringLiteral("textformat");
    else if (value.kind == ExplorerNode::Kind::number)
        symbol = QStringLiteral("number");
    else if (value.kind == ExplorerNode::Kind::boolean)
        symbol = QStringLiteral("checkmark.circle");
    return { id, label, breadcrumb, summary, symbol, symbol, source.selection(path), {}, false, tokens };
}

void collectSearchResults(const Node& node, const QString& query, const QStringList& ancestors, QList<Node>& results)
{
    if (node.matches(query) && (node.isSelectable() || !node.children.isEmpty() || node.isDisabled)) {
        Node found = node;
        found.id = QStringLiteral("search:") + node.id;
        if (!found.subtitle && !ancestors.isEmpty())
            found.subtitle = ancestors.join(QStringLiteral(" > "));
        results.append(std::move(found));
    }
    const QStringList below = ancestors + QStringList { node.title };
    for (const Node& child : node.children)
        collectSearchResults(child, query, below, results);
}

void collectSelectable(const QList<Node>& nodes, QList<Node>& found)
{
    for (const Node& node : nodes) {
        if (node.isSelectable())
            found.append(node);
        collectSelectable(node.children, found);
    }
}

} // namespace

QList<AutomationValuePickerNode> AutomationValuePickerContent::rootNodes(const AutomationTemplateTokenSources& sources)
{
    QList<Node> roots;
    if (!sources.fieldOptions.isEmpty())
        roots.append(recordFieldsGroup(sources.fieldOptions));
    if (!sources.triggerOutputOptions.isEmpty())
        roots.append(triggerPayloadGroup(sources.triggerOutputOptions));
    if (!sources.actionOutputOptions.isEmpty())
        roots.append(previousActionsGroup(sources.actionOutputOptions));
    return roots;
}

AutomationValuePickerNode AutomationValuePickerContent::recordFieldsGroup(const QList<LinkedRecordFieldOption>& fields)
{
    const QString context = QStringLiteral("Trigger record");
    Node group { QStringLiteral("group:record"), context,
        QStringLiteral("Fields from the record that started this automation"),
        countLabel(fields.size(), QStringLiteral("field"), QStringLiteral("fields")), QStringLiteral("tablecells"),
        QStringLiteral("table"), std::nullopt, {}, false, {} };
    for (const LinkedRecordFieldOption& field : fields) {
        const SheetColumnTypePresentation type = presentation(field.type);
        group.children.append({ QStringLiteral("field:") + UuidText::format(field.id), field.name, context, type.title,
            type.systemImageName, type.fallbackSystemImageName, AutomationValuePickerSelection::field(field.id), {},
            false, { context, type.title } });
    }
    return group;
}

AutomationValuePickerNode AutomationValuePickerContent::triggerPayloadGroup(
    const QList<AutomationTriggerOutputOption>& options)
{
    Node group { QStringLiteral("group:trigger-payload"), QStringLiteral("Trigger payload"),
        QStringLiteral("Values sent to the trigger"),
        countLabel(options.size(), QStringLiteral("source"), QStringLiteral("sources")), QStringLiteral("curlybraces"),
        QStringLiteral("curlybraces"), std::nullopt, {}, false, {} };
    for (const AutomationTriggerOutputOption& option : options) {
        const Source source { QStringLiteral("trigger:webhookPayload"), QStringLiteral("Webhook payload"),
            QStringLiteral("Trigger payload"), QStringLiteral("curlybraces"), QStringLiteral("curlybraces"),
            // A payload not received yet is stored as the empty text.
            option.sampleValue.isEmpty() ? std::nullopt : std::optional<QString>(option.sampleValue),
            [option](const std::optional<AutomationJSONPath>& path) {
                return AutomationValuePickerSelection::triggerOutput(option, path);
            },
            QStringLiteral("Send a test request to choose individual values") };
        group.children.append(sourceNode(source));
    }
    return group;
}

AutomationValuePickerNode AutomationValuePickerContent::previousActionsGroup(
    const QList<AutomationActionOutputOption>& options)
{
    Node group { QStringLiteral("group:previous-actions"), QStringLiteral("Previous actions"),
        QStringLiteral("Results created by earlier steps"),
        countLabel(options.size(), QStringLiteral("result"), QStringLiteral("results")),
        QStringLiteral("arrow.left.arrow.right"), QStringLiteral("arrowshape.turn.up.left"), std::nullopt, {}, false,
        {} };
    for (const AutomationActionOutputOption& option : options)
        group.children.append(sourceNode(actionOutputNode(option)));
    return group;
}

AutomationValuePickerContent::JSONValueSource AutomationValuePickerContent::actionOutputNode(
    const AutomationActionOutputOption& option)
{
    return { QStringLiteral("action:") + option.id(), option.outputTitle(),
        QStringLiteral("Action %1: %2").arg(option.actionIndex).arg(option.actionTitle), option.systemImage,
        option.systemImage, option.sampleValue,
        [option](const std::optional<AutomationJSONPath>& path) {
            return AutomationValuePickerSelection::actionOutput(option, path);
        },
        QStringLiteral("Test Action %1 first to choose individual values").arg(option.actionIndex) };
}

AutomationValuePickerNode AutomationValuePickerContent::sourceNode(const JSONValueSource& source)
{
    std::optional<ExplorerNode> root;
    std::optional<QString> preview;
    if (source.sampleValue) {
        root = JSONResponseParser::parseRoot(*source.sampleValue, source.title);
        preview = root ? valueSummary(*root) : textPreview(*source.sampleValue);
    }
    Node node { source.idPrefix, source.title, source.context, preview, source.systemImage, source.fallbackSystemImage,
        std::nullopt, {}, false, { source.context } };
    const QString whole = source.title.endsWith(QStringLiteral("payload")) ? QStringLiteral("Whole payload")
                                                                           : QStringLiteral("Whole response");
    node.children.append({ source.idPrefix + QStringLiteral(":whole"), whole, source.title, preview, source.systemImage,
        source.fallbackSystemImage, source.selection(std::nullopt), {}, false, { source.title, source.context } });
    if (root)
        node.children.append(jsonChildren(*root, source));
    else
        node.children.append({ source.idPrefix + QStringLiteral(":unavailable"), source.unavailableTitle, std::nullopt,
            std::nullopt, QStringLiteral("play.circle"), QStringLiteral("play"), std::nullopt, {}, true,
            { source.title, source.context } });
    return node;
}

QList<AutomationValuePickerNode> AutomationValuePickerContent::jsonChildren(
    const JSONResponseExplorerNode& root, const JSONValueSource& source)
{
    QList<Node> children;
    if (root.kind != ExplorerNode::Kind::object) {
        children.append(pickerJsonNode(root, source, source.title, AutomationJSONPath(), std::nullopt));
        return children;
    }
    for (const ExplorerNode& member : root.children)
        children.append(pickerJsonNode(member, source, source.title,
            AutomationJSONPath({ AutomationJSONPathSegment::key(member.key.value_or(QString())) }), std::nullopt));
    return children;
}

QString AutomationValuePickerContent::valueSummary(const JSONResponseExplorerNode& node)
{
    switch (node.kind) {
    case ExplorerNode::Kind::object:
        return countLabel(pickerChildCount(node), QStringLiteral("value"), QStringLiteral("values"));
    case ExplorerNode::Kind::array:
        return countLabel(pickerChildCount(node), QStringLiteral("result"), QStringLiteral("results"));
    case ExplorerNode::Kind::string:
        return textPreview(node.text);
    case ExplorerNode::Kind::number:
        return node.text;
    case ExplorerNode::Kind::boolean:
        return node.flag ? QStringLiteral("True") : QStringLiteral("False");
    case ExplorerNode::Kind::null:
        break;
    }
    return QStringLiteral("Blank");
}

QString AutomationValuePickerContent::countLabel(qsizetype count, const QString& singular, const QString& plural)
{
    return count == 1 ? QStringLiteral("1 ") + singular : QString::number(count) + u' ' + plural;
}

QString AutomationValuePickerContent::textPreview(const QString& text)
{
    QString flat = text;
    flat.replace(u'\n', u' ').replace(u'\r', u' ');
    flat = TextServices::trimmed(flat);
    const QStringList characters = TextServices::graphemes(flat);
    if (characters.size() <= pickerPreviewLength)
        return flat;
    return characters.mid(0, pickerPreviewLength - 3).join(QString()) + QStringLiteral("...");
}

QList<AutomationValuePickerNode> AutomationValuePickerContent::searchResults(
    const QList<AutomationValuePickerNode>& roots, const QString& query)
{
    if (TextServices::isBlank(query))
        return roots;
    QList<Node> results;
    for (const Node& root : roots)
        collectSearchResults(root, query, {}, results);
    return results;
}

std::optional<AutomationValuePickerNode> AutomationValuePickerContent::exactMatch(
    const QString& query, const QList<AutomationValuePickerNode>& roots)
{
    const QString wanted = TextServices::trimmed(query).toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Node& node : selectableNodes(roots)) {
        if (node.title.toLower() == wanted)
            return node;
        for (const QString& token : node.searchTokens)
            if (token.toLower() == wanted)
                return node;
    }
    return std::nullopt;
}

std::optional<AutomationValuePickerNode> AutomationValuePickerContent::firstSelectableNode(
    const QList<AutomationValuePickerNode>& nodes)
{
    for (const Node& node : nodes) {
        if (node.isSelectable())
            return node;
        if (auto below = firstSelectableNode(node.children))
            return below;
    }
    return std::nullopt;
}

QList<AutomationValuePickerNode> AutomationValuePickerContent::selectableNodes(
    const QList<AutomationValuePickerNode>& nodes)
{
    QList<Node> found;
    collectSelectable(nodes, found);
    return found;
}

AutomationValuePickerContent::AutomationValuePickerContent(
    QList<AutomationValuePickerNode> roots, QString initialSearch)
    : m_roots(std::move(roots))
    , m_searchText(std::move(initialSearch))
{
}

bool AutomationValuePickerContent::isSearching() const { return !TextServices::isBlank(m_searchText); }

QString AutomationValuePickerContent::title() const
{
    if (isSearching())
        return QStringLiteral("Search results");
    if (!m_path.isEmpty())
        return m_path.last().title;
    return QStringLiteral("Choose value");
}

bool AutomationValuePickerContent::canGoBack() const { return !m_path.isEmpty() && !isSearching(); }

QList<AutomationValuePickerNode> AutomationValuePickerContent::visibleNodes() const
{
    if (isSearching())
        return searchResults(m_roots, m_searchText);
    if (!m_path.isEmpty())
        return m_path.last().children;
    return m_roots;
}

void AutomationValuePickerContent::goBack()
{
    if (!m_path.isEmpty())
        m_path.removeLast();
}

std::optional<AutomationValuePickerSelection> AutomationValuePickerContent::choose(
    const AutomationValuePickerNode& node)
{
    if (node.isDisabled)
        return std::nullopt;
    if (!node.children.isEmpty()) {
        m_path.append(node);
        m_searchText.clear();
        return std::nullopt;
    }
    return node.selection;
}

} // namespace zavovoz
