#pragma once
// The clarifying questions of the assistant: one card per question with its options as
// chips (the recommended one starred and chosen until the user picks another), an optional
// detail field where the question allows one, and Back, "Skip questions" and Continue.
// Continue hands one answer per question, in question order, to the flow; the page's own
// choices live as long as the page. Owned by its Qt parent; main thread.

#include "Zad/ZadFlowValues.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;

namespace zavovoz {

class SheetButton;
class SheetChip;

// A chip that can be pressed: the kit's chip drawn over the whole button, never in its hover
// look.
class ZadChipButton : public QAbstractButton {
    Q_OBJECT
public:
    ZadChipButton(const QString& title, const std::optional<QString>& trailingSystemImage, QWidget* parent = nullptr);
    SheetChip* chip() const { return m_chip; }
    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override { }
    void resizeEvent(QResizeEvent* event) override;

private:
    SheetChip* m_chip;
    bool m_isActive = false;
};

class ZadClarificationView : public QWidget {
    Q_OBJECT
public:
    ZadClarificationView(const QList<cloud::ZavovozCloudZadIntakeQuestion>& questions,
        std::function<void(const QList<ZadClarificationAnswer>&)> continueAction, std::function<void()> skipAction,
        std::function<void()> backAction, QWidget* parent = nullptr);

    // The selected option of a question: its entry, else its recommended key.
    QString selectedOptionKey(const cloud::ZavovozCloudZadIntakeQuestion& question) const;
    void choose(const QString& questionKey, const QString& optionKey);
    QList<ZadClarificationAnswer> answers() const;

    ZadChipButton* chip(const QString& questionKey, const QString& optionKey) const;
    // None for a question without a detail field.
    QLineEdit* detailField(const QString& questionKey) const;
    SheetButton* backButton() const { return m_back; }
    SheetButton* skipButton() const { return m_skip; }
    SheetButton* continueButton() const { return m_continue; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeQuestionCard(const cloud::ZavovozCloudZadIntakeQuestion& question);
    void preselect();
    void refreshChips(const QString& questionKey);

    QList<cloud::ZavovozCloudZadIntakeQuestion> m_questions;
    QHash<QString, QString> m_selections;
    QHash<QString, QString> m_freeTexts;
    QHash<QString, QHash<QString, ZadChipButton*>> m_chips;
    QHash<QString, QLineEdit*> m_detailFields;
    SheetButton* m_back;
    SheetButton* m_skip;
    SheetButton* m_continue;
};

} // namespace zavovoz
