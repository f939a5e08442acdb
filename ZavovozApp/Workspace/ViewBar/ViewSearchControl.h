#pragma once
// The view bar's search: a 28-point magnifier button that opens into a 150-point field on the
// field fill (an accent border while focused) holding the active view's search text, with a
// clear button while the text is not empty. Every edit writes the whole text to the store at
// once; Escape clears, then closes; Return unfocuses. The open and close follow
// ViewSearchState; the width eases between 28 and 150. Owned by the bar; the store outlives
// it; main thread.

#include "DesignSystem/AnimationToken.h"
#include "Workspace/ViewBar/ViewSearchState.h"

#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QVariantAnimation;

class QAbstractAnimation;
class QGraphicsOpacityEffect;

namespace zavovoz {

class EasedProgress;

class SpreadsheetStore;

class ViewSearchControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int collapsedWidth = 28;
    static constexpr int expandedWidth = 150;

    explicit ViewSearchControl(SpreadsheetStore& store, QWidget* parent = nullptr);

    const ViewSearchState& state() const { return m_state; }
    // The open field shows (the text field and clear button are on screen).
    bool isSearchVisible() const;
    QLineEdit* field() const { return m_field; }
    QAbstractButton* searchButton() const { return m_button; }
    QAbstractButton* clearButton() const { return m_clear; }
    // The cross-fade of the button and the field while one gives way to the other, so that a
    // test can step it; the opacity of each as far as it has gone (1 when settled and shown).
    QAbstractAnimation* fadeTimeline() const;
    qreal buttonOpacity() const;
    qreal fieldRowOpacity() const;
    // The hover fill under the button, easing with the frame's motion.
    EasedProgress* hoverEase() const { return m_hoverEase; }

    // The search button and Find: opens the field and focuses it on the next turn.
    void expandSearch();
    // Another table or view became active.
    void resetTransientState();
    // The store's text changed: the field follows.
    void refresh();
    void setHovered(bool hovered);

signals:
    void pointerInside(bool inside);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString searchText() const;
    void apply(const ViewSearchState::Reaction& reaction);
    void focusSearchField();
    // Shows the button or the field; the width eases unless `animated` is false.
    void updateShape(Motion motion);
    // Fades `incoming` in and the other layer out, or swaps them at once.
    void crossFade(bool toField, Motion motion);

    SpreadsheetStore& m_store;
    ViewSearchState m_state;
    QAbstractButton* m_button;
    QWidget* m_row;
    QLineEdit* m_field;
    QAbstractButton* m_clear;
    QVariantAnimation* m_widthAnimation;
    QVariantAnimation* m_fade;
    QGraphicsOpacityEffect* m_buttonFade;
    QGraphicsOpacityEffect* m_rowFade;
    EasedProgress* m_hoverEase;
    bool m_hovered = false;
    bool m_shownVisible = false;
};

} // namespace zavovoz
