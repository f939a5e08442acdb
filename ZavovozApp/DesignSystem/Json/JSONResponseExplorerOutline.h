#pragma once
// The rows the explorer shows for a node tree and its fold state: indented, coloured runs that
// read like formatted JSON. Containers above depth 3 start open; folding a node forgets what was
// changed inside it; children the tree left out are counted on a row of their own. Owns a copy
// of the tree; main thread (a plain value, no signals).

#include "DesignSystem/Json/JSONResponseExplorerNode.h"

#include <QHash>

namespace zavovoz {

class JSONResponseExplorerOutline {
public:
    // The colour role of a run; the view maps each to a token.
    enum class Role { primary, secondary, tertiary, key, string, number, boolean };
    struct Run {
        QString text;
        Role role = Role::primary;
        friend bool operator==(const Run&, const Run&) = default;
    };
    struct Row {
        int depth = 0;
        // The node of the row; none for a closing "}" or "]" row.
        const JSONResponseExplorerNode* node = nullptr;
        bool isExpanded = false;
        QList<Run> runs;
        QString text() const;
    };

    explicit JSONResponseExplorerOutline(JSONResponseExplorerNode root);

    const JSONResponseExplorerNode& root() const { return m_root; }
    QList<Row> rows() const;
    bool isExpanded(const JSONResponseExplorerNode& node, int depth) const;
    // Folds an open container or opens a folded one; scalars are left alone.
    void toggle(const JSONResponseExplorerNode& node, int depth);

    // A string value as the row shows it: quoted, with backslash, quote, \n, \r and \t escaped.
    static QString quotedString(const QString& text);

private:
    void appendRows(QList<Row>& rows, const JSONResponseExplorerNode& node, int depth, bool isLast) const;

    JSONResponseExplorerNode m_root;
    struct Change {
        JSONResponseExplorerPath path;
        bool expanded = false;
    };
    // Fold states that differ from the initial rule, keyed by the identity of the node's path
    // (ids can collide; paths are shared by the tree, so nothing is spelled out).
    QHash<const void*, Change> m_changed;
};

} // namespace zavovoz
