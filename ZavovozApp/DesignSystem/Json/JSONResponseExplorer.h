#pragma once
// A read-only, foldable view of a JSON response: a header with a copy button, then rows that
// read like formatted JSON (keys, values, braces and commas in their colours), whose text
// can be selected. Containers open to depth 2 at first. Reports nothing to its caller.
// Owned by its Qt parent; main thread.

#include "DesignSystem/Json/JSONResponseExplorerOutline.h"

#include <QWidget>

class QVBoxLayout;

namespace zavovoz {

class SheetButton;

class JSONResponseExplorer : public QWidget {
    Q_OBJECT
public:
    // Build it only for a root that JSONResponseParser::parseRoot gave; `source` is what the
    // copy button puts on the clipboard.
    JSONResponseExplorer(const JSONResponseExplorerNode& root, const QString& source, QWidget* parent = nullptr);

    void copySource() const;
    const JSONResponseExplorerOutline& outline() const { return m_outline; }
    SheetButton* copyButton() const { return m_copy; }
    // The row widgets, top to bottom; a row of a container holds a fold button.
    QList<QWidget*> rowWidgets() const { return m_rows; }

    // The monospaced system font at 12.5 points.
    static QFont codeFont();

private:
    void rebuildRows();
    QWidget* makeRow(const JSONResponseExplorerOutline::Row& row);

    JSONResponseExplorerOutline m_outline;
    QString m_source;
    SheetButton* m_copy;
    QWidget* m_tree;
    QVBoxLayout* m_treeLayout;
    QList<QWidget*> m_rows;
};

} // namespace zavovoz
