#pragma once
// An input with its title above it: the title in the given font and secondary text, 8 points
// over the content. Owned by its Qt parent; main thread.

#include "DesignSystem/FontToken.h"

#include <QWidget>

namespace zavovoz {

class SheetLabel;

class SheetFormField : public QWidget {
    Q_OBJECT
public:
    // content becomes a child of the field.
    SheetFormField(const QString& title, FontToken titleFont, QWidget* content, QWidget* parent = nullptr);

    SheetLabel* titleLabel() const { return title_; }
    QWidget* content() const { return content_; }

private:
    SheetLabel* title_;
    QWidget* content_;
};

} // namespace zavovoz
