#pragma once
// A field type shown as its symbol and title. A given title, even an empty one, replaces the
// type's own title. Owned by its Qt parent; main thread.

#include "Model/SheetColumnType.h"

#include <QWidget>
#include <optional>

namespace zavovoz {

class SafeSymbol;
class SheetLabel;

class ColumnTypeLabel : public QWidget {
    Q_OBJECT
public:
    explicit ColumnTypeLabel(
        SheetColumnType type, std::optional<QString> title = std::nullopt, QWidget* parent = nullptr);

    SheetColumnType type() const { return type_; }
    void setType(SheetColumnType type);
    void setTitle(std::optional<QString> title);
    // The title shown.
    QString shownTitle() const;

    SafeSymbol* symbol() const { return symbol_; }

private:
    void refresh();

    SheetColumnType type_;
    std::optional<QString> title_;
    SafeSymbol* symbol_;
    SheetLabel* label_;
};

} // namespace zavovoz
