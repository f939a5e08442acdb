#pragma once
// One described option among a few: icon tile, title, wrapping subtitle, the caller's trailing
// view and a check mark while selected, at least 44 points high. A disabled row cannot be
// clicked, greys its title and tile and keeps its hover flag. Owned by its Qt parent; main thread.

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetRow.h"

#include <optional>

namespace zavovoz {

class SafeSymbol;
class SheetIconTile;
class SheetLabel;

struct SheetChoiceRowContent {
    QString title;
    std::optional<QString> subtitle = std::nullopt;
    std::optional<QString> systemImage = std::nullopt;
    std::optional<QString> fallbackSystemImage = std::nullopt;
    bool isSelected = false;
    bool isEnabled = true;
    ColorToken baseFill = ColorToken::clear();
    bool drawsBaseStroke = false;
    ColorToken iconForeground = DesignTokens::textSecondary;
    ColorToken iconFill = DesignTokens::secondaryBackground;
    FontToken titleFont = DesignTokens::bodyMediumFont;
    FontToken subtitleFont = DesignTokens::captionFont;
};

class SheetChoiceRow : public SheetRow {
    Q_OBJECT
public:
    // `trailing` (may be null) becomes a child of the row; it can follow hoverChanged().
    explicit SheetChoiceRow(
        const SheetChoiceRowContent& content, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    const SheetChoiceRowContent& content() const { return m_content; }
    void setContent(const SheetChoiceRowContent& content);
    SheetIconTile* iconTile() const { return m_tile; }
    SheetLabel* titleLabel() const { return m_title; }
    bool showsCheckMark() const;

protected:
    void selectionDidChange() override;

private:
    void apply();

    SheetChoiceRowContent m_content;
    SheetIconTile* m_tile = nullptr;
    SheetLabel* m_title;
    SheetLabel* m_subtitle;
    SafeSymbol* m_check;
};

} // namespace zavovoz
