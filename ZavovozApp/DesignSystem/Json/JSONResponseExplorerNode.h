#pragma once
// One node of a parsed JSON response: its place in the tree (id, key, path) and its value,
// with the children of a container built eagerly. An immutable value; copy freely, any thread.

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace zavovoz {

// One step from a node to a child: a member name of an object or an element index of an array.
struct JSONResponseExplorerPathStep {
    enum class Kind { key, index };
    Kind kind = Kind::key;
    QString key;
    qsizetype index = 0;

    static JSONResponseExplorerPathStep member(const QString& name) { return { Kind::key, name, 0 }; }
    static JSONResponseExplorerPathStep element(qsizetype i) { return { Kind::index, {}, i }; }
    friend bool operator==(const JSONResponseExplorerPathStep&, const JSONResponseExplorerPathStep&) = default;
};

// The steps from the root to a node. A node holds only its own last step and shares the rest
// with its parent, so a deep tree costs one step per node; the list is built when asked for.
class JSONResponseExplorerPath {
public:
    bool isEmpty() const { return !m_last; }
    qsizetype size() const { return m_last ? m_last->size : 0; }
    QList<JSONResponseExplorerPathStep> steps() const;
    JSONResponseExplorerPath appending(const JSONResponseExplorerPathStep& step) const;
    // Whether `ancestor` is this path or lies above it.
    bool startsWith(const JSONResponseExplorerPath& ancestor) const;
    // The same for every copy of this path and different for every other node of any tree
    // alive at the time; null for the root.
    const void* identity() const { return m_last.get(); }

    friend bool operator==(const JSONResponseExplorerPath& path, const QList<JSONResponseExplorerPathStep>& steps)
    {
        return path.steps() == steps;
    }

private:
    struct Link {
        std::shared_ptr<const Link> parent;
        JSONResponseExplorerPathStep step;
        qsizetype size = 0;
    };
    std::shared_ptr<const Link> m_last;
};

// A node's id: the root label, then ".key" for each member step and "[i]" for each element
// step. Unique among siblings; spelled out only when asked for.
class JSONResponseExplorerNodeID {
public:
    JSONResponseExplorerNodeID() = default;
    JSONResponseExplorerNodeID(QString rootLabel, JSONResponseExplorerPath path)
        : m_rootLabel(std::move(rootLabel))
        , m_path(std::move(path))
    {
    }
    const QString& rootLabel() const { return m_rootLabel; }
    QString toString() const;
    friend bool operator==(const JSONResponseExplorerNodeID& id, const QString& text) { return id.toString() == text; }

private:
    QString m_rootLabel;
    JSONResponseExplorerPath m_path;
};

struct JSONResponseExplorerNode {
    enum class Kind { object, array, string, number, boolean, null };

    JSONResponseExplorerNodeID id;
    std::optional<QString> key;
    std::optional<QString> rootLabel;
    JSONResponseExplorerPath path;
    std::optional<JSONResponseExplorerPathStep> pathSegment;
    Kind kind = Kind::null;
    // Members in ascending key order, or elements in order; empty for scalars. Past the
    // tree's node cap the rest are left out and counted in omittedChildren.
    QList<JSONResponseExplorerNode> children;
    qsizetype omittedChildren = 0;
    // The string's text or the number's text; empty otherwise.
    QString text;
    bool flag = false;

    bool isContainer() const { return kind == Kind::object || kind == Kind::array; }
    // "1 property" / "N properties", "1 item" / "N items", counting left-out children too;
    // empty for scalars.
    QString summary() const;
};

} // namespace zavovoz
