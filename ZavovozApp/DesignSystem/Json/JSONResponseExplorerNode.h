#pragma once
// One node of a parsed JSON response: its place in the tree (id, key, path) and its value,
// with the children of a container built eagerly. An immutable value; copy freely, any thread.

#include <QList>
#include <QString>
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

struct JSONResponseExplorerNode {
    enum class Kind { object, array, string, number, boolean, null };

    QString id;
    std::optional<QString> key;
    std::optional<QString> rootLabel;
    QList<JSONResponseExplorerPathStep> path;
    std::optional<JSONResponseExplorerPathStep> pathSegment;
    Kind kind = Kind::null;
    // Members in ascending key order, or elements in order; empty for scalars.
    QList<JSONResponseExplorerNode> children;
    // The string's text or the number's text; empty otherwise.
    QString text;
    bool flag = false;

    bool isContainer() const { return kind == Kind::object || kind == Kind::array; }
    // "1 property" / "N properties", "1 item" / "N items"; empty for scalars.
    QString summary() const;
};

} // namespace zavovoz
