#pragma once
// The panels of the start page around a creation: the progress panel while the flow runs
// (the step counter, the active step's title and detail, a Cancel button, a bar at n / 5 in
// brand yellow and the five steps with their states), and the feedback panel under the
// prompt box after a failed or cancelled creation (a title, a message, an optional context
// line and a retry button). Both only show what they are given and call back.
// Owned by their Qt parent; main thread.

#include "Zad/ZadFlowValues.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace zavovoz {

class SheetButton;
class SheetProgressBar;

class ZadGenerationStepRow : public QWidget {
    Q_OBJECT
public:
    enum class State { active, complete, pending };

    ZadGenerationStepRow(ZadProjectStage stage, State state, QWidget* parent = nullptr);
    State state() const { return m_state; }
    // Before the active stage complete, at it active, after it pending.
    static State state(ZadProjectStage row, ZadProjectStage active);
    static QString detail(ZadProjectStage stage);
    // "In progress", "Complete", "Waiting".
    static QString spokenState(State state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State m_state;
};

class ZadGenerationProgressView : public QWidget {
    Q_OBJECT
public:
    ZadGenerationProgressView(
        ZadProjectStage activeStage, std::function<void()> cancelAction, QWidget* parent = nullptr);

    // 1 to 5.
    static int stepNumber(ZadProjectStage stage);
    // "Step n of 5".
    static QString stepText(ZadProjectStage stage);
    SheetButton* cancelButton() const { return m_cancel; }
    SheetProgressBar* progressBar() const { return m_bar; }
    QList<ZadGenerationStepRow*> rows() const { return m_rows; }

private:
    SheetButton* m_cancel;
    SheetProgressBar* m_bar;
    QList<ZadGenerationStepRow*> m_rows;
};

class ZadPromptFeedbackView : public QWidget {
    Q_OBJECT
public:
    ZadPromptFeedbackView(const QString& title, const QString& message, const std::optional<QString>& context,
        const QString& actionTitle, std::function<void()> action, QWidget* parent = nullptr);
    SheetButton* actionButton() const { return m_action; }

private:
    SheetButton* m_action;
};

} // namespace zavovoz
