#pragma once
// The value picker's tree and the state of one picker over it. The tree (static members) holds
// three root groups built from the option lists: the trigger record's fields, the webhook
// payload and the outputs of earlier steps; a saved sample that is JSON opens into its members
// and elements (five result rows at most per list), each a value to choose. Search is a
// case-insensitive substring walk of the whole tree. The tree is derived, never stored.
// A picker (an instance) keeps the search text and the rows opened. Values; the tree is any
// thread, an instance belongs to its view's thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"
#include "AutomationEditor/ValuePicker/AutomationValuePickerNode.h"
#include "DesignSystem/Json/JSONResponseExplorerNode.h"

#include <functional>
#include <optional>

namespace zavovoz {

class AutomationValuePickerContent {
public:
    // A value that carries a sample text and is offered whole or in parts.
    struct JSONValueSource {
        QString idPrefix;
        QString title;
        QString context;
        QString systemImage;
        QString fallbackSystemImage;
        std::optional<QString> sampleValue;
        std::function<AutomationValuePickerSelection(const std::optional<AutomationJSONPath>&)> selection;
        QString unavailableTitle;
    };

    // The record fields, trigger payload and previous actions groups, each only when its list
    // is not empty.
    static QList<AutomationValuePickerNode> rootNodes(const AutomationTemplateTokenSources& sources);
    // The roots unchanged for a blank query, else the flat list of matching rows that can be
    // chosen, opened or are disabled, each with "search:" before its id and its ancestors'
    // titles as subtitle when it has none.
    static QList<AutomationValuePickerNode> searchResults(
        const QList<AutomationValuePickerNode>& roots, const QString& query);
    // The first row that can be chosen whose title or a search token equals the query, letter
    // case and surrounding white space aside.
    static std::optional<AutomationValuePickerNode> exactMatch(
        const QString& query, const QList<AutomationValuePickerNode>& roots);
    static std::optional<AutomationValuePickerNode> firstSelectableNode(const QList<AutomationValuePickerNode>& nodes);
    static QList<AutomationValuePickerNode> selectableNodes(const QList<AutomationValuePickerNode>& nodes);

    static QString valueSummary(const JSONResponseExplorerNode& node);
    static QString countLabel(qsizetype count, const QString& singular, const QString& plural);
    // Line breaks as spaces, trimmed, more than 80 characters cut to 77 and "...".
    static QString textPreview(const QString& text);

    static AutomationValuePickerNode recordFieldsGroup(const QList<LinkedRecordFieldOption>& fields);
    static AutomationValuePickerNode triggerPayloadGroup(const QList<AutomationTriggerOutputOption>& options);
    static AutomationValuePickerNode previousActionsGroup(const QList<AutomationActionOutputOption>& options);
    static JSONValueSource actionOutputNode(const AutomationActionOutputOption& option);
    static AutomationValuePickerNode sourceNode(const JSONValueSource& source);
    static QList<AutomationValuePickerNode> jsonChildren(
        const JSONResponseExplorerNode& root, const JSONValueSource& source);

    // A picker over `roots`, opened with a search (the text typed after "{", or "").
    AutomationValuePickerContent(QList<AutomationValuePickerNode> roots, QString initialSearch);

    const QList<AutomationValuePickerNode>& roots() const { return m_roots; }
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text) { m_searchText = text; }
    const QList<AutomationValuePickerNode>& path() const { return m_path; }

    bool isSearching() const;
    // "Search results", the last opened row's title, or "Choose value".
    QString title() const;
    bool canGoBack() const;
    QList<AutomationValuePickerNode> visibleNodes() const;
    void goBack();
    // Opens a row with children (clearing the search); gives the selection of a leaf that can
    // be chosen; nothing for a disabled row.
    std::optional<AutomationValuePickerSelection> choose(const AutomationValuePickerNode& node);

private:
    QList<AutomationValuePickerNode> m_roots;
    QString m_searchText;
    QList<AutomationValuePickerNode> m_path;
};

} // namespace zavovoz
