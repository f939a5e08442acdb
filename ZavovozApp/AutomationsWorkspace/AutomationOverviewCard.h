#pragma once
// The rows of the builder's flow. AutomationOverviewCard is one step (the trigger or a step)
// as a clickable card: a label column, an icon tile with the step's title and summary, and in
// its corner a test button (steps only) and an options menu. AutomationAddStepRow is a label
// column and a dashed button that adds or picks the next step, outlined while its editor is
// open. Both take their texts and states ready-made and only report clicks. Owned by their Qt
// parent; main thread.

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QMenu;

namespace zavovoz {

class HoverAnimation;
class SheetButton;
class SheetDashedAddButton;
class SheetLabel;
class SheetProgressSpinner;

class AutomationOverviewCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelColumnWidth = 92;
    static constexpr int maximumCardWidth = 620;

    struct Content {
        QString label; // "Trigger", "Action 2"
        QString systemImage;
        QString title;
        QString detail;
        QString primaryTitle; // "Edit" or "Add"
        bool isSelected = false;
        bool hasTest = false;
        bool isTesting = false;
        bool isTestDisabled = false;
        QString testHelp;
        bool hasDelete = false;
        friend bool operator==(const Content&, const Content&) = default;
    };

    // An empty test or delete action leaves its control out.
    AutomationOverviewCard(const Content& content, std::function<void()> primaryAction,
        std::function<void()> testAction, std::function<void()> deleteAction, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    QAbstractButton* cardButton() const { return m_card; }
    SheetButton* testButton() const { return m_test; }
    SheetButton* optionsButton() const { return m_options; }
    SheetLabel* detailLabel() const { return m_detail; }
    bool isHovered() const;
    // The options menu as it opens (the caller owns it).
    QMenu* makeOptionsMenu(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QHBoxLayout* makeFace();
    void makeCorner(std::function<void()> testAction);
    void placeCorner();

    Content m_content;
    std::function<void()> m_primaryAction;
    std::function<void()> m_deleteAction;
    QAbstractButton* m_card = nullptr;
    QWidget* m_corner = nullptr;
    SheetButton* m_test = nullptr;
    SheetProgressSpinner* m_spinner = nullptr;
    SheetButton* m_options = nullptr;
    SheetLabel* m_detail = nullptr;
    HoverAnimation* m_hover = nullptr;
};

class AutomationAddStepRow : public QWidget {
    Q_OBJECT
public:
    AutomationAddStepRow(const QString& label, const QString& title, bool isSelected, std::function<void()> action,
        QWidget* parent = nullptr);

    SheetDashedAddButton* button() const { return m_button; }
    bool isSelected() const { return m_selected; }

private:
    SheetDashedAddButton* m_button;
    bool m_selected;
};

} // namespace zavovoz
