#pragma once
// The card of one catalogue entry in the Local AI sheet: the name and status badge, the two
// ratings, then either the install progress or one detail line, and the actions row; the card of
// the entry the sheet's primary button acts on is ringed as selected. It keeps
// nothing and does no work: the sheet builds a new card whenever an input changes, and the
// actions are the sheet's. Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"
#include "LocalAISetup/LocalAIModelCardInputs.h"

#include <QWidget>

namespace zavovoz {

class LocalAIModelCardActions;
class SheetElidedLabel;
class SheetProgressBar;

class LocalAIModelCard : public QWidget {
    Q_OBJECT
public:
    explicit LocalAIModelCard(const LocalAIModelCardInputs& inputs, QWidget* parent = nullptr);

    const LocalAIModelCardInputs& inputs() const { return m_inputs; }
    LocalAIModelCardActions* actions() const { return m_actions; }
    // The info column, which carries the summary for assistive technology.
    QWidget* infoColumn() const { return m_info; }

    // Inputs that differ from this card's in the download's progress only, so that the card
    // can follow them in place (a control pressed meanwhile keeps its click).
    bool showsSameAs(const LocalAIModelCardInputs& inputs) const;
    // Shows the progress of `state`, a download of the same shape as the card's.
    void updateProgress(const ModelInstallState& state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The frame's outline: the active card's plum, the selected card's ring, else the border.
    ColorToken outlineColor() const;
    QWidget* makeTitleRow();
    QWidget* makeRatingsRow();
    QWidget* makeProgressBlock();
    QWidget* makeDetailLine();

    LocalAIModelCardInputs m_inputs;
    QWidget* m_info = nullptr;
    LocalAIModelCardActions* m_actions = nullptr;
    SheetProgressBar* m_bar = nullptr;
    SheetElidedLabel* m_percent = nullptr;
    SheetElidedLabel* m_bytes = nullptr;
};

} // namespace zavovoz
