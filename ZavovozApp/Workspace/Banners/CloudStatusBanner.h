#pragma once
// The frame every cloud status banner shares: a symbol, a title with an optional detail line,
// and a row of buttons, on the kit's panel (fill panelFill, radius 6, stroke panelStroke),
// inset 16 at the sides and 12 above and below. Wide, the buttons sit on the message's line
// at least 16 points away; when that does not fit the width, they stack under the message,
// aligned to the trailing edge. Labels are never cut short. Owned by its Qt parent; main
// thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>
#include <functional>

class QBoxLayout;
class QHBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetLabel;

class CloudStatusBanner : public QWidget {
    Q_OBJECT
public:
    enum class Arrangement { wide, narrow };
    enum class ButtonKind { primary, secondary };

    CloudStatusBanner(const QString& identifier, const QString& symbol, ColorToken symbolColor, const QString& title,
        const QString& detail, QWidget* parent = nullptr);

    // Appends a button (its label at its natural width) to the row.
    SheetButton* addButton(const QString& label, ButtonKind kind, std::function<void()> action);
    // Appends a widget (a spinner, a caption) to the row.
    void addToButtonRow(QWidget* widget);

    Arrangement arrangement() const { return m_arrangement; }
    QWidget* buttonRow() const { return m_buttonRow; }
    SheetLabel* titleLabel() const { return m_title; }
    SheetLabel* detailLabel() const { return m_detail; }
    QString symbolName() const { return m_symbol; }
    // The width the wide arrangement needs: the message on one line beside the buttons.
    int wideWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QString m_symbol;
    SheetLabel* m_title;
    SheetLabel* m_detail = nullptr;
    QWidget* m_message;
    QWidget* m_buttonRow;
    QHBoxLayout* m_buttons;
    QBoxLayout* m_content;
    QWidget* m_gap;
    Arrangement m_arrangement = Arrangement::narrow;
};

} // namespace zavovoz
