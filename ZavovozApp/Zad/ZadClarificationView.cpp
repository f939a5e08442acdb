#include "Zad/ZadClarificationView.h"

#include "DesignSystem/Chips/SheetChip.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "Support/TextServices.h"
#include "Zad/ZadWrapLayout.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zavovoz {

ZadChipButton::ZadChipButton(const QString& title, const std::optional<QString>& trailingSystemImage, QWidget* parent)
    : QAbstractButton(parent)
    , m_chip(new SheetChip(title, std::nullopt, trailingSystemImage, SheetChip::Tone::neutral, this))
{
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    setText(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZadChipButton::setActive(bool active)
{
    m_isActive = active;
    m_chip->setActive(active);
}

QSize ZadChipButton::sizeHint() const { return m_chip->sizeHint(); }

void ZadChipButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_chip->setGeometry(rect());
}

ZadClarificationView::ZadClarificationView(const QList<cloud::ZavovozCloudZadIntakeQuestion>& questions,
    std::function<void(const QList<ZadClarificationAnswer>&)> continueAction, std::function<void()> skipAction,
    std::function<void()> backAction, QWidget* parent)
    : QWidget(parent)
    , m_questions(questions)
    , m_back(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Back")))
    , m_skip(new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Skip questions")))
    , m_continue(new SheetButton(SheetButtonVariant::primary, QStringLiteral("Continue")))
{
    setObjectName(QStringLiteral("zad-clarification-page"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);
    for (const cloud::ZavovozCloudZadIntakeQuestion& question : m_questions)
        page->addWidget(makeQuestionCard(question));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_back->setSymbol(QStringLiteral("chevron.left"));
    m_back->setObjectName(QStringLiteral("zad-clarification-back-button"));
    buttons->addWidget(m_back);
    buttons->addSpacing(12);
    buttons->addStretch(1);
    m_skip->setToolTip(QStringLiteral("Draft now using Zad's recommended answers"));
    m_skip->setObjectName(QStringLiteral("zad-clarification-skip-button"));
    buttons->addWidget(m_skip);
    m_continue->setSymbol(QStringLiteral("arrow.right"));
    m_continue->setSymbolTrailing(true);
    m_continue->setSymbolSpacing(4);
    m_continue->setObjectName(QStringLiteral("zad-clarification-continue-button"));
    buttons->addWidget(m_continue);
    page->addLayout(buttons);

    connect(m_back, &QAbstractButton::clicked, this, [backAction = std::move(backAction)] {
        if (backAction)
            backAction();
    });
    connect(m_skip, &QAbstractButton::clicked, this, [skipAction = std::move(skipAction)] {
        if (skipAction)
            skipAction();
    });
    connect(m_continue, &QAbstractButton::clicked, this, [this, continueAction = std::move(continueAction)] {
        if (continueAction)
            continueAction(answers());
    });
    preselect();
}

// The question, a chip per option (the recommended one starred) and, where the question
// takes one, a field for a detail.
QWidget* ZadClarificationView::makeQuestionCard(const cloud::ZavovozCloudZadIntakeQuestion& question)
{
    auto* card = new QWidget();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* prompt = new SheetLabel(question.prompt, DesignTokens::bodyFont, DesignTokens::textPrimary);
    prompt->setWordWrap(true);
    column->addWidget(prompt);
    auto* chipArea = new QWidget();
    auto* chips = new ZadWrapLayout(4, chipArea);
    for (const cloud::ZavovozCloudZadIntakeOption& option : question.options) {
        const bool recommended = option.key == question.recommendedOptionKey;
        auto* chip = new ZadChipButton(
            option.label, recommended ? std::optional<QString>(QStringLiteral("star.fill")) : std::nullopt);
        chip->setToolTip(recommended ? QStringLiteral("Zad recommends this") : option.label);
        chips->addWidget(chip);
        m_chips[question.key].insert(option.key, chip);
        connect(chip, &QAbstractButton::clicked, this,
            [this, questionKey = question.key, optionKey = option.key] { choose(questionKey, optionKey); });
    }
    // Without options the chip area stays, of no height.
    column->addWidget(chipArea);
    if (question.allowFreeText) {
        auto* field = new SheetTextFieldChrome(SheetFieldSize::regular);
        field->setFill(DesignTokens::appBackground);
        field->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
        field->lineEdit()->setPlaceholderText(QStringLiteral("Add a detail (optional)"));
        m_detailFields.insert(question.key, field->lineEdit());
        connect(field->lineEdit(), &QLineEdit::textEdited, this,
            [this, questionKey = question.key](const QString& text) { m_freeTexts.insert(questionKey, text); });
        column->addWidget(field);
    }
    return new SheetPanelChrome(DesignTokens::appBackground, 8, DesignTokens::border, card);
}

void ZadClarificationView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    preselect();
}

void ZadClarificationView::preselect()
{
    for (const cloud::ZavovozCloudZadIntakeQuestion& question : m_questions) {
        if (!m_selections.contains(question.key))
            m_selections.insert(question.key, question.recommendedOptionKey);
        refreshChips(question.key);
    }
}

QString ZadClarificationView::selectedOptionKey(const cloud::ZavovozCloudZadIntakeQuestion& question) const
{
    return m_selections.value(question.key, question.recommendedOptionKey);
}

void ZadClarificationView::choose(const QString& questionKey, const QString& optionKey)
{
    m_selections.insert(questionKey, optionKey);
    refreshChips(questionKey);
}

void ZadClarificationView::refreshChips(const QString& questionKey)
{
    const QString selected = m_selections.value(questionKey);
    const QHash<QString, ZadChipButton*> chips = m_chips.value(questionKey);
    for (auto chip = chips.cbegin(); chip != chips.cend(); ++chip)
        chip.value()->setActive(chip.key() == selected);
}

QList<ZadClarificationAnswer> ZadClarificationView::answers() const
{
    QList<ZadClarificationAnswer> answers;
    for (const cloud::ZavovozCloudZadIntakeQuestion& question : m_questions) {
        const QString detail
            = question.allowFreeText ? TextServices::trimmed(m_freeTexts.value(question.key)) : QString();
        answers.append(ZadClarificationAnswer { question, selectedOptionKey(question), detail });
    }
    return answers;
}

ZadChipButton* ZadClarificationView::chip(const QString& questionKey, const QString& optionKey) const
{
    return m_chips.value(questionKey).value(optionKey);
}

QLineEdit* ZadClarificationView::detailField(const QString& questionKey) const
{
    return m_detailFields.value(questionKey);
}

} // namespace zavovoz
