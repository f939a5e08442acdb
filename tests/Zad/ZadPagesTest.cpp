// The assistant's pages driven with real widgets: the prompt box, the start page by phase,
// the clarification answers, the review page, the progress panel, the wrap layout and the
// mark's geometry.

#include "Assistant/ZadProjectWorkbookBuilder.h"
#include "Cloud/CloudJson.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Chips/SheetBadge.h"
#include "DesignSystem/Chips/SheetChip.h"
#include "DesignSystem/Controls/SheetProgressBar.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetLineLimitedLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/ZadMark.h"
#include "Store/EventLoopWait.h"
#include "TestSupport/FakeZadAssistant.h"
#include "Zad/ZadClarificationView.h"
#include "Zad/ZadGenerationProgressView.h"
#include "Zad/ZadProjectReviewView.h"
#include "Zad/ZadProjectStartView.h"
#include "Zad/ZadPromptBox.h"
#include "Zad/ZadWrapLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

using cloud::ZavovozCloudZadIntakeQuestion;

ZavovozCloudZadIntakeQuestion question(const QJsonObject& json)
{
    return cloud::decodeCloudJson<ZavovozCloudZadIntakeQuestion>(QJsonValue(json));
}

ZadReviewModel reviewOf(const QJsonObject& blueprint)
{
    ZadReviewModel review;
    review.blueprint = cloud::decodeCloudJson<cloud::ZavovozCloudZadProjectBlueprint>(QJsonValue(blueprint));
    review.workbook = ZadProjectWorkbookBuilder::makeWorkbook(review.blueprint);
    return review;
}

void click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

TEST(ZadPromptBoxTest, ThePlaceholderAndTheCreateButtonFollowTheText)
{
    ZadPromptBox box(QString(), 0);
    box.resize(560, 170);
    box.show();
    int submits = 0;
    QObject::connect(&box, &ZadPromptBox::submitRequested, [&] { ++submits; });
    EXPECT_FALSE(box.placeholder()->isHidden());
    EXPECT_FALSE(box.createButton()->isEnabled());

    QTest::keyClicks(box.editor(), QStringLiteral(" "));
    EXPECT_TRUE(box.placeholder()->isHidden());
    EXPECT_FALSE(box.createButton()->isEnabled());
    QTest::keyClick(box.editor(), Qt::Key_Return);
    QTest::keyClicks(box.editor(), QStringLiteral("Track \"jobs\" -- fast"));
    EXPECT_TRUE(box.createButton()->isEnabled());
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(box.prompt(), QStringLiteral(" \nTrack \"jobs\" -- fast"));
    click(box.createButton());
    EXPECT_EQ(submits, 1);

    // Rich text arrives as plain text.
    box.setPrompt(QString());
    auto* rich = new QMimeData();
    rich->setHtml(QStringLiteral("<b>Bold</b> words"));
    rich->setText(QStringLiteral("Bold words"));
    QApplication::clipboard()->setMimeData(rich);
    box.editor()->paste();
    EXPECT_EQ(box.prompt(), QStringLiteral("Bold words"));
    EXPECT_FALSE(box.editor()->document()->toHtml().contains(QStringLiteral("font-weight:700")));
    // The button sits in the bottom trailing corner, over nothing of the editor.
    const QRect button = box.createButton()->geometry();
    const QRect editor = box.editor()->geometry();
    EXPECT_LE(editor.bottom(), button.top());
    EXPECT_EQ(button.right() + 8, box.createButton()->parentWidget()->rect().right());
}

TEST(ZadPromptBoxTest, TheFirstLineStartsWhereThePlaceholderDoesInsideTheLinePadding)
{
    ZadPromptBox box(QString(), 0);
    box.resize(560, 170);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QWidget* stack = box.editor()->parentWidget();
    // The editor stands 8 in from the stack; its text and the placeholder 5 further in.
    EXPECT_EQ(box.editor()->x(), 8);
    EXPECT_EQ(box.placeholder()->geometry().topLeft(), QPoint(13, 8));
    EXPECT_EQ(box.placeholder()->geometry().right(), stack->width() - 8 - 1);
    QTest::keyClicks(box.editor(), QStringLiteral("Track jobs"));
    box.editor()->moveCursor(QTextCursor::Start);
    const QPoint firstLine = box.editor()->viewport()->mapTo(stack, box.editor()->cursorRect().topLeft());
    EXPECT_EQ(firstLine.x(), 13);
    EXPECT_EQ(firstLine.y(), 8);
}

TEST(ZadPagesTest, LabelsOfASymbolAndATextStandFourApart)
{
    ZadPromptBox box(QString(), 0);
    ZadClarificationView clarification({}, {}, {}, {});
    ZadProjectReviewView review(reviewOf(FakeZadAssistant::blueprint()), {}, {}, {});
    for (SheetButton* button : { box.createButton(), clarification.continueButton(), review.createButton() })
        EXPECT_EQ(button->symbolSpacing(), 4) << button->text().toStdString();
    EXPECT_EQ(review.backButton()->symbolSpacing(), 6);
}

TEST(ZadPagesTest, TextFieldsKeepTheirRestBorderWhileFocused)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* clarification = new ZadClarificationView(
        { question(QJsonObject { { "key", "notes" }, { "prompt", "Anything else?" } }) }, {}, {}, {});
    auto* review = new ZadProjectReviewView(reviewOf(FakeZadAssistant::blueprint()), {}, {}, {});
    layout->addWidget(clarification);
    layout->addWidget(review);
    window.resize(620, 1400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    click(review->refineButton());
    for (QLineEdit* field : { clarification->detailField("notes"), review->nameField(), review->refineField() }) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        auto* chrome = qobject_cast<SheetTextFieldChrome*>(field->parentWidget());
        ASSERT_NE(chrome, nullptr);
        EXPECT_EQ(chrome->currentBorderColor(), DesignTokens::border.resolved())
            << field->placeholderText().toStdString();
        EXPECT_EQ(chrome->currentBorderWidth(), 1);
    }
}

TEST(ZadPromptBoxTest, AFocusTokenMovesFocusOnlyWhenItChangesAndTheEditorIsShown)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* box = new ZadPromptBox(QString(), 1, 8, &window);
    box->move(0, 40);
    // Not shown yet: the request is dropped.
    runEventLoop(20);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    runEventLoop(20);
    EXPECT_FALSE(box->editor()->hasFocus());
    box->setFocusToken(1);
    runEventLoop(20);
    EXPECT_FALSE(box->editor()->hasFocus());
    box->setFocusToken(2);
    EXPECT_TRUE(waitUntil([&] { return box->editor()->hasFocus(); }));
}

TEST(ZadStartViewTest, PromptSuggestionsAndSubmitting)
{
    QStringList submitted;
    QStringList retried;
    ZadProjectStartActions actions;
    actions.submitPrompt = [&](const QString& text) { submitted.append(text); };
    actions.retry = [&](const QString& text) { retried.append(text); };
    ZadProjectStartView page(ZadFlowPhase::idle(), actions);
    page.resize(1180, 760);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    runEventLoop(30);
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("Start with Zad AI"));
    ASSERT_EQ(page.suggestionCards().size(), 6);
    // At the full column the six cards stand in two rows of three.
    EXPECT_EQ(ZadProjectStartView::suggestionColumns(620), 3);
    EXPECT_EQ(ZadProjectStartView::suggestionColumns(367), 1);
    EXPECT_EQ(ZadProjectStartView::suggestionColumns(368), 2);
    const auto cards = page.suggestionCards();
    EXPECT_EQ(cards.at(0)->y(), cards.at(2)->y());
    EXPECT_LT(cards.at(2)->y(), cards.at(3)->y());

    QTest::keyClicks(page.promptBox()->editor(), QStringLiteral("something else"));
    ZadSuggestionCard* inventory
        = page.findChild<ZadSuggestionCard*>(QStringLiteral("zad-project-suggestion-card-inventory"));
    click(inventory);
    EXPECT_EQ(page.prompt(), QStringLiteral("Track inventory, suppliers, reorder points, and stock changes."));
    EXPECT_EQ(page.promptBox()->prompt(), page.prompt());
    EXPECT_TRUE(waitUntil([&] { return page.promptBox()->editor()->hasFocus(); }));
    EXPECT_TRUE(submitted.isEmpty());

    page.promptBox()->setPrompt(QStringLiteral("  Track jobs\n"));
    click(page.promptBox()->createButton());
    EXPECT_EQ(submitted, QStringList { QStringLiteral("Track jobs") });

    // While running the description (trimmed) is the subtitle; the prompt survives.
    page.setPhase(ZadFlowPhase::running(ZadProjectStage::drafting));
    EXPECT_EQ(page.subtitleLabel()->text(), QStringLiteral("Track jobs"));
    EXPECT_TRUE(page.mark()->isAnimating());
    EXPECT_EQ(page.promptBox(), nullptr);
    page.setPhase(ZadFlowPhase::failed({ QStringLiteral("Nope."), ZadProjectStage::drafting }));
    EXPECT_FALSE(page.mark()->isAnimating());
    EXPECT_EQ(page.promptBox()->prompt(), QStringLiteral("  Track jobs\n"));
    auto* feedback = page.findChild<ZadPromptFeedbackView*>(QStringLiteral("zad-project-feedback"));
    ASSERT_NE(feedback, nullptr);
    QStringList lines;
    for (SheetLabel* label : feedback->findChildren<SheetLabel*>())
        lines.append(label->text());
    EXPECT_EQ(lines,
        (QStringList { "Zad could not draft the project structure", "Nope.", "Stopped at: Drafting the structure." }));
    click(feedback->actionButton());
    EXPECT_EQ(retried, QStringList { QStringLiteral("Track jobs") });
}

TEST(ZadStartViewTest, TheColumnIsUpTo620WideInside24OfPaddingAndTheGridFillsIt)
{
    struct Case {
        int pageWidth;
        int columnWidth;
        int columns;
    };
    // 368 holds two cards of 180 and their 8 between; one less holds one.
    const Case cases[] = { { 1080, 620, 3 }, { 416, 368, 2 }, { 415, 367, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageWidth);
        ZadProjectStartView page(ZadFlowPhase::idle(), {});
        page.resize(c.pageWidth, 720);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        runEventLoop(30);
        auto* grid = page.findChild<QWidget*>(QStringLiteral("zad-project-suggestions"));
        ASSERT_NE(grid, nullptr);
        const int left = (c.pageWidth - c.columnWidth) / 2;
        for (const auto& [name, item] : { std::pair<const char*, QWidget*> { "prompt box", page.promptBox() },
                 std::pair<const char*, QWidget*> { "grid", grid } }) {
            EXPECT_EQ(item->width(), c.columnWidth) << name;
            EXPECT_EQ(item->mapTo(&page, QPoint(0, 0)).x(), left) << name;
        }
        const auto cards = page.suggestionCards();
        const auto inFirstRow = std::count_if(
            cards.begin(), cards.end(), [&](ZadSuggestionCard* card) { return card->y() == cards.first()->y(); });
        EXPECT_EQ(inFirstRow, c.columns);
    }
}

TEST(ZadStartViewTest, TitlesAndSubtitlesByPhase)
{
    struct Case {
        ZadFlowPhase phase;
        QString prompt;
        QString title;
        QString subtitle;
        int lines;
    };
    const Case cases[] = {
        { ZadFlowPhase::idle(), {}, "Start with Zad AI", "Tell Zad what you want to track.", 1 },
        { ZadFlowPhase::cancelled(), {}, "Start with Zad AI", "Tell Zad what you want to track.", 1 },
        { ZadFlowPhase::running(ZadProjectStage::understanding), "x", "Creating your project",
            "Zad is reading your description.", 2 },
        { ZadFlowPhase::running(ZadProjectStage::drafting), " \n", "Creating your project",
            "Zad is preparing your new project.", 2 },
        { ZadFlowPhase::running(ZadProjectStage::building), "x", "Creating your project",
            "Building and opening your project.", 2 },
        { ZadFlowPhase::clarifying({}), {}, "A few quick questions",
            "Zad needs a little more to design the right tables.", 2 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZadProjectStartView::title(c.phase), c.title);
        EXPECT_EQ(ZadProjectStartView::subtitle(c.phase, c.prompt), c.subtitle);
        EXPECT_EQ(ZadProjectStartView::subtitleLineLimit(c.phase), c.lines);
    }
}

TEST(ZadStartViewTest, TheBackButtonIsPlainSecondaryTextAndLeavesInEveryPhase)
{
    int exits = 0;
    ZadProjectStartActions actions;
    actions.exit = [&] { ++exits; };
    ZadProjectStartView page(ZadFlowPhase::idle(), actions);
    page.resize(1080, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ZadBackButton* back = page.backButton();
    EXPECT_EQ(back->objectName(), QStringLiteral("zad-project-back-button"));
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back to the start screen"));
    EXPECT_EQ(back->label()->text(), QStringLiteral("Back"));
    EXPECT_EQ(back->label()->font(), DesignTokens::bodyFont.font());
    EXPECT_EQ(back->label()->color(), DesignTokens::textSecondary);
    // Borderless: under the pointer it stays on the page's own background.
    QTest::mouseMove(back, back->rect().center());
    runEventLoop(200);
    const QImage shown = page.grab(QRect(back->mapTo(&page, QPoint(0, 0)), back->size())).toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), DesignTokens::appBackground.resolved());
    EXPECT_EQ(shown.pixelColor(shown.width() - 2, shown.height() - 2), DesignTokens::appBackground.resolved());
    // Plain buttons keep the ordinary pointer.
    EXPECT_EQ(back->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(page.suggestionCards().first()->cursor().shape(), Qt::ArrowCursor);
    const ZadFlowPhase phases[] = { ZadFlowPhase::idle(), ZadFlowPhase::running(ZadProjectStage::building),
        ZadFlowPhase::clarifying({}), ZadFlowPhase::cancelled() };
    for (const ZadFlowPhase& phase : phases) {
        page.setPhase(phase);
        click(page.backButton());
    }
    EXPECT_EQ(exits, 4);
}

TEST(ZadStartViewTest, TheSubtitleIsCutWithAnEllipsisAfterItsLineLimit)
{
    ZadProjectStartView page(ZadFlowPhase::idle(), {});
    page.resize(1080, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ZadSuggestionCard* inventory
        = page.findChild<ZadSuggestionCard*>(QStringLiteral("zad-project-suggestion-card-inventory"));
    click(inventory);
    QString words;
    for (int i = 0; i < 40; ++i)
        words += QStringLiteral(" tasks, owners and budgets");
    page.promptBox()->setPrompt(words);
    page.setPhase(ZadFlowPhase::running(ZadProjectStage::drafting));
    runEventLoop(30);
    const QStringList running = page.subtitleLabel()->shownLines();
    ASSERT_EQ(running.size(), 2);
    EXPECT_TRUE(running.at(0).startsWith(QStringLiteral("tasks, owners and budgets")));
    EXPECT_TRUE(running.at(1).endsWith(QChar(0x2026)));
    EXPECT_TRUE(page.subtitleLabel()->toolTip().isEmpty());
    const QFontMetrics metrics(DesignTokens::bodyFont.font());
    EXPECT_GE(page.subtitleLabel()->height(), 2 * metrics.lineSpacing());
    EXPECT_LT(page.subtitleLabel()->height(), 3 * metrics.lineSpacing());
    page.setPhase(ZadFlowPhase::idle());
    runEventLoop(30);
    EXPECT_EQ(page.subtitleLabel()->shownLines(), QStringList { QStringLiteral("Tell Zad what you want to track.") });
    EXPECT_GE(page.subtitleLabel()->height(), metrics.lineSpacing());
}

TEST(ZadClarificationViewTest, RecommendedChoicesPicksAndDetailsBecomeTheAnswers)
{
    const QList<ZavovozCloudZadIntakeQuestion> questions {
        question(FakeZadAssistant::question("team", "Team size?", { "solo", "small", "large" }, "small")),
        question(FakeZadAssistant::question("billing", "Billing?", { "hourly", "fixed" }, "weekly", false)),
        question(QJsonObject { { "key", "notes" }, { "prompt", "Anything else?" } }),
    };
    QList<QList<ZadClarificationAnswer>> sent;
    int skips = 0;
    int backs = 0;
    ZadClarificationView page(
        questions, [&](const QList<ZadClarificationAnswer>& answers) { sent.append(answers); }, [&] { ++skips; },
        [&] { ++backs; });
    page.resize(620, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    EXPECT_TRUE(page.chip("team", "small")->isActive());
    EXPECT_EQ(page.chip("team", "small")->toolTip(), QStringLiteral("Zad recommends this"));
    EXPECT_EQ(page.chip("team", "solo")->toolTip(), QStringLiteral("SOLO"));
    // A recommendation that names no option shows no active chip and no field is offered.
    EXPECT_FALSE(page.chip("billing", "hourly")->isActive());
    EXPECT_FALSE(page.chip("billing", "fixed")->isActive());
    EXPECT_EQ(page.detailField("billing"), nullptr);
    ASSERT_NE(page.detailField("notes"), nullptr);

    click(page.chip("team", "large"));
    click(page.chip("team", "large"));
    EXPECT_TRUE(page.chip("team", "large")->isActive());
    EXPECT_FALSE(page.chip("team", "small")->isActive());
    QTest::keyClicks(page.detailField("team"), QStringLiteral("  remote  "));
    QTest::keyClicks(page.detailField("notes"), QStringLiteral("   "));
    click(page.skipButton());
    click(page.backButton());
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(sent.isEmpty());
    click(page.continueButton());
    ASSERT_EQ(sent.size(), 1);
    const QList<ZadClarificationAnswer> expected {
        { questions.at(0), QStringLiteral("large"), QStringLiteral("remote") },
        { questions.at(1), QStringLiteral("weekly"), QString() },
        { questions.at(2), QString(), QString() },
    };
    EXPECT_EQ(sent.first(), expected);
    // The state stays for a second press.
    click(page.continueButton());
    EXPECT_EQ(sent.last(), expected);
    EXPECT_EQ(zadClarificationsMessage(expected),
        QStringLiteral("Clarifications:\n- Team size? LARGE (remote)\n- Billing? weekly\n- Anything else? "));
}

TEST(ZadClarificationViewTest, ChipsStayAtRestUnderThePointerAndCardsKeepTheirPlaces)
{
    const QString longLabel = QString(QStringLiteral("a very long option ")).repeated(12);
    const QList<ZavovozCloudZadIntakeQuestion> questions {
        question(FakeZadAssistant::question("team", "Team size?", { "solo", "small" }, "small")),
        question(QJsonObject { { "key", "notes" }, { "prompt", "Anything else?" } }),
        question(QJsonObject { { "key", "wide" }, { "prompt", "Which?" },
            { "options", QJsonArray { QJsonObject { { "key", "w" }, { "label", longLabel } } } } }),
    };
    ZadClarificationView page(questions, {}, {}, {});
    page.resize(620, page.heightForWidth(620));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    for (const char* option : { "solo", "small" }) {
        ZadChipButton* chip = page.chip("team", option);
        EXPECT_EQ(chip->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(chip, chip->rect().center());
        runEventLoop(30);
        const SheetChip::Look rest = SheetChip::look(SheetChip::Tone::neutral, chip->isActive(), false);
        EXPECT_EQ(chip->chip()->currentLook().fill, rest.fill) << option;
        EXPECT_EQ(chip->chip()->currentLook().outline, rest.outline) << option;
    }
    // A question without options keeps its empty chip area between the prompt and the field.
    QWidget* field = page.detailField("notes")->parentWidget();
    SheetLabel* prompt = nullptr;
    for (SheetLabel* label : page.findChildren<SheetLabel*>()) {
        if (label->text() == QStringLiteral("Anything else?"))
            prompt = label;
    }
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(field->mapTo(&page, QPoint(0, 0)).y() - prompt->mapTo(&page, QPoint(0, prompt->height())).y(), 16);
    // A chip wider than its card reaches past it; the page keeps the width it is given.
    EXPECT_LE(page.minimumSizeHint().width(), 620);
    EXPECT_LE(page.continueButton()->mapTo(&page, page.continueButton()->rect().topRight()).x(), 619);
    EXPECT_GT(page.chip("wide", "w")->width(), 620);
}

TEST(ZadReviewViewTest, TheDraftNameRefineAndCreate)
{
    QStringList created;
    QStringList refined;
    int backs = 0;
    ZadProjectReviewView page(
        reviewOf(FakeZadAssistant::blueprint()), [&](const QString& name) { created.append(name); },
        [&](const QString& text) { refined.append(text); }, [&] { ++backs; });
    page.resize(620, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.nameField()->text(), QStringLiteral("Studio CRM"));
    QStringList texts;
    for (SheetLabel* label : page.findChildren<SheetLabel*>())
        texts.append(label->text());
    for (SheetElidedLabel* label : page.findChildren<SheetElidedLabel*>())
        texts.append(label->text());
    for (const char* shown : { "Tables", "Views", "Clients", "Projects", "Gold · Silver", "Planned automations",
             "Zad's assumptions", "One client per project", "Good to know", "3 starter records across 2 tables." })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(texts.contains(QStringLiteral("Do you bill hourly?")));

    page.nameField()->clear();
    EXPECT_FALSE(page.createButton()->isEnabled());
    QTest::keyClicks(page.nameField(), QStringLiteral("   "));
    EXPECT_FALSE(page.createButton()->isEnabled());
    QTest::keyClicks(page.nameField(), QStringLiteral("Agency "));
    click(page.createButton());
    EXPECT_EQ(created, QStringList { QStringLiteral("Agency") });

    EXPECT_FALSE(page.isRefining());
    click(page.refineButton());
    EXPECT_TRUE(page.isRefining());
    EXPECT_FALSE(page.sendButton()->isEnabled());
    QTest::keyClicks(page.refineField(), QStringLiteral("  Add vendors "));
    click(page.sendButton());
    EXPECT_EQ(refined, QStringList { QStringLiteral("Add vendors") });
    // Sending keeps the panel and its text; closing and opening it too.
    click(page.refineButton());
    click(page.refineButton());
    EXPECT_TRUE(page.isRefining());
    EXPECT_EQ(page.refineField()->text(), QStringLiteral("  Add vendors "));
    click(page.backButton());
    EXPECT_EQ(backs, 1);
}

TEST(ZadReviewViewTest, FieldBadgesStandOnTheNamesBaselineAndTheBoltIsPlum)
{
    ZadProjectReviewView page(reviewOf(FakeZadAssistant::blueprint()), {}, {}, {});
    page.resize(620, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QHash<QString, SheetLabel*> names;
    for (SheetLabel* label : page.findChildren<SheetLabel*>())
        names.insert(label->text(), label);
    QHash<QString, SheetBadge*> badges;
    for (SheetBadge* badge : page.findChildren<SheetBadge*>())
        badges.insert(badge->accessibleName(), badge);
    const qreal ascent = QFontMetricsF(DesignTokens::bodyFont.font()).ascent();
    // A field without options and one with its options line under the name.
    for (const auto& [field, type] : { std::pair { "Email", "Email" }, std::pair { "Tier", "Single select" } }) {
        SheetLabel* name = names.value(QString::fromUtf8(field));
        SheetBadge* badge = badges.value(QString::fromUtf8(type));
        ASSERT_TRUE(name && badge) << field;
        EXPECT_EQ(name->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
        const qreal nameBaseline = name->mapTo(&page, QPoint(0, 0)).y() + ascent;
        const qreal badgeBaseline = badge->mapTo(&page, QPoint(0, 0)).y() + badge->baseline();
        EXPECT_NEAR(nameBaseline, badgeBaseline, 0.5) << field;
    }
    SafeSymbol* bolt = nullptr;
    for (SafeSymbol* symbol : page.findChildren<SafeSymbol*>()) {
        if (symbol->primary() == QStringLiteral("bolt"))
            bolt = symbol;
    }
    ASSERT_NE(bolt, nullptr);
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        EXPECT_EQ(bolt->color().resolved(), QColor(0x3A, 0x03, 0x2D));
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

TEST(ZadReviewViewTest, TypeLabelsOptionSummariesAndTheCount)
{
    const auto blueprint = cloud::decodeCloudJson<cloud::ZavovozCloudZadProjectBlueprint>(
        QJsonValue(QJsonObject { { "projectName", "P" },
            { "tables",
                QJsonArray { QJsonObject { { "key", "t" }, { "name", "Tasks" }, { "fields", QJsonArray {} } } } } }));
    struct Case {
        QJsonObject field;
        QString label;
        std::optional<QString> summary;
    };
    const Case cases[] = {
        { { { "type", "checkbox" } }, "Checkbox", {} },
        { { { "type", "date" } }, "Date", {} },
        { { { "type", "email" } }, "Email", {} },
        { { { "type", "number" } }, "Number", {} },
        { { { "type", "singleSelect" }, { "options", QJsonArray { "A", "B" } } }, "Single select", "A · B" },
        { { { "type", "multiSelect" } }, "Multi-select", {} },
        { { { "type", "text" }, { "options", QJsonArray { "A" } } }, "Text", {} },
        { { { "type", "url" } }, "URL", {} },
        { { { "type", "linkedRecord" }, { "targetTableKey", "t" } }, "Linked → Tasks", {} },
        { { { "type", "linkedRecord" }, { "targetTableKey", "nope" } }, "Linked record", {} },
        { { { "type", "linkedRecord" } }, "Linked record", {} },
    };
    for (const Case& c : cases) {
        QJsonObject json = c.field;
        json.insert("key", "f");
        json.insert("name", "F");
        const auto field = cloud::decodeCloudJson<cloud::ZavovozCloudZadField>(QJsonValue(json));
        EXPECT_EQ(ZadProjectReviewView::typeLabel(field, blueprint), c.label);
        EXPECT_EQ(ZadProjectReviewView::optionsSummary(field), c.summary) << c.label.toStdString();
    }
    EXPECT_EQ(ZadProjectReviewView::summary(blueprint), QStringLiteral("0 starter records across 1 table."));
    cloud::ZavovozCloudZadProjectBlueprint empty;
    EXPECT_EQ(ZadProjectReviewView::summary(empty), QStringLiteral("0 starter records across 0 tables."));
}

TEST(ZadProgressViewTest, StepsBeforeTheActiveOneAreCompleteAndTheBarCounts)
{
    int cancels = 0;
    ZadGenerationProgressView building(ZadProjectStage::building, [&] { ++cancels; });
    using State = ZadGenerationStepRow::State;
    QList<State> states;
    for (ZadGenerationStepRow* row : building.rows())
        states.append(row->state());
    EXPECT_EQ(
        states, (QList<State> { State::complete, State::complete, State::complete, State::complete, State::active }));
    EXPECT_DOUBLE_EQ(building.progressBar()->share(), 1.0);
    EXPECT_EQ(ZadGenerationProgressView::stepText(ZadProjectStage::understanding), QStringLiteral("Step 1 of 5"));
    EXPECT_EQ(building.rows().first()->accessibleName(),
        QStringLiteral(
            "Understanding your request, Complete, Checking your Cloud access and reading your description."));
    ZadGenerationProgressView first(ZadProjectStage::understanding, {});
    EXPECT_DOUBLE_EQ(first.progressBar()->share(), 0.2);
    EXPECT_EQ(first.rows().at(1)->state(), State::pending);
    click(building.cancelButton());
    EXPECT_EQ(cancels, 1);
}

TEST(ZadProgressViewTest, TheFreeSpaceBeforeEachButtonKeepsTheRowSpacingOnBothSides)
{
    const auto labelOf = [](const QWidget& panel, const QString& text) -> const QWidget* {
        for (const SheetLabel* label : panel.findChildren<SheetLabel*>()) {
            if (label->text() == text)
                return label;
        }
        return nullptr;
    };
    const auto gap = [](const QWidget* before, const QWidget* after) {
        return after->geometry().left() - before->geometry().right() - 1;
    };
    ZadGenerationProgressView progress(ZadProjectStage::drafting, {});
    ZadPromptFeedbackView feedback(QStringLiteral("Zad could not draft the project structure"),
        QStringLiteral("Try again."), std::nullopt, QStringLiteral("Try again"), {});
    for (QWidget* panel : { static_cast<QWidget*>(&progress), static_cast<QWidget*>(&feedback) }) {
        panel->resize(560, panel->sizeHint().height());
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }
    const QWidget* detail = labelOf(progress, ZadGenerationStepRow::detail(ZadProjectStage::drafting));
    const QWidget* message = labelOf(feedback, QStringLiteral("Try again."));
    ASSERT_TRUE(detail && message);
    // Texts, 12, at least 12 of free space, 12, Cancel.
    EXPECT_EQ(gap(detail, progress.cancelButton()), 36);
    // Texts, 8, at least 12 of free space, 8, the retry button.
    EXPECT_EQ(gap(message, feedback.findChild<SheetButton*>(QStringLiteral("zad-project-retry-button"))), 28);
}

TEST(ZadWrapLayoutTest, Arrangements)
{
    using A = ZadWrapLayout;
    EXPECT_EQ(A::arrange({}, 100).size, QSizeF(0, 0));
    const QList<QSizeF> chips { { 40, 20 }, { 30, 28 }, { 50, 20 } };
    // No width: one line, the widths and the gaps.
    const A::Arrangement line = A::arrange(chips);
    EXPECT_EQ(line.size, QSizeF(128, 28));
    EXPECT_EQ(line.origins, (QList<QPointF> { { 0, 0 }, { 44, 0 }, { 78, 0 } }));
    // A chip that ends exactly at the width stays.
    const A::Arrangement wrapped = A::arrange(chips, 74);
    EXPECT_EQ(wrapped.origins, (QList<QPointF> { { 0, 0 }, { 44, 0 }, { 0, 32 } }));
    EXPECT_EQ(wrapped.size, QSizeF(74, 52));
    // A chip wider than the width starts its line and reaches past it.
    const A::Arrangement wide = A::arrange({ { 120, 20 }, { 10, 20 } }, 100);
    EXPECT_EQ(wide.origins, (QList<QPointF> { { 0, 0 }, { 0, 24 } }));
    EXPECT_EQ(wide.size.width(), 100);
    EXPECT_EQ(A::arrange(chips, 0).origins, (QList<QPointF> { { 0, 0 }, { 0, 24 }, { 0, 56 } }));
}

TEST(ZadMarkTest, GeometryAndThePulse)
{
    const ZadMark::Geometry mark = ZadMark::geometry({ 64, 64 });
    const qreal f = 64.0 / 120.0;
    EXPECT_NEAR(mark.bars.at(0).rect.width(), 10 * f, 1e-9);
    EXPECT_NEAR(mark.bars.at(0).rect.height(), 19.2, 1e-9);
    EXPECT_NEAR(mark.bars.at(0).rect.left(), 8, 1e-9);
    EXPECT_NEAR(mark.bars.at(0).rect.top(), 52 * f, 1e-9);
    EXPECT_NEAR(mark.eye.width() / 2, 5.5 * f, 1e-9);
    EXPECT_EQ(mark.eyeOpacity, 1);
    const ZadMark::Geometry offCentre = ZadMark::geometry({ 100, 60 });
    EXPECT_NEAR(offCentre.bars.at(0).rect.left(), 20 + 15 * 0.5, 1e-9);
    const ZadMark::Geometry largest = ZadMark::geometry({ 120, 120 }, 2.8 * 7 + 0.7);
    EXPECT_NEAR(largest.eye.width() / 2, 5.5, 1e-6);
    EXPECT_NEAR(largest.eyeOpacity, 1, 1e-6);
    const ZadMark::Geometry smallest = ZadMark::geometry({ 120, 120 }, 2.1);
    EXPECT_NEAR(smallest.eye.width() / 2, 5.35, 1e-6);
    EXPECT_NEAR(smallest.eyeOpacity, 0.9, 1e-6);

    ZadMark shown(DesignTokens::textPrimary, DesignTokens::assistantMark, DesignTokens::white, nullptr, false);
    shown.show();
    shown.setAnimating(true);
    EXPECT_TRUE(shown.isPulsing());
    shown.setReduceMotion(true);
    EXPECT_FALSE(shown.isPulsing());
}

TEST(ZadFlowValuesTest, StageTextsAndMessages)
{
    EXPECT_EQ(zadStageFailureTitle(std::nullopt), QStringLiteral("Zad could not create the project"));
    EXPECT_EQ(zadStageFailureTitle(ZadProjectStage::understanding), QStringLiteral("Zad could not confirm access"));
    EXPECT_EQ(zadStageStoppedAtText(std::nullopt), std::nullopt);
    EXPECT_EQ(zadStageStoppedAtText(ZadProjectStage::building), QStringLiteral("Stopped at: Building & opening."));
    const std::pair<std::optional<QString>, QString> reasons[] = {
        { QStringLiteral("ai_not_enabled"), QStringLiteral("Zad is not enabled for this environment.") },
        { QStringLiteral("model_unavailable"),
            QStringLiteral("Zad's project model is not available right now. Try again after the Cloud model setup is "
                           "updated.") },
        { QStringLiteral("project_limit_reached"),
            QStringLiteral("You've created all your Zad projects for this month. The limit resets at the start of "
                           "next month.") },
        { std::nullopt, QStringLiteral("Zad is not available for this account right now.") },
        { QStringLiteral("AI_NOT_ENABLED"), QStringLiteral("Zad is not available for this account right now.") },
    };
    for (const auto& [reason, message] : reasons)
        EXPECT_EQ(zadBlockedReasonMessage(reason), message);

    EXPECT_EQ(zadClarificationsMessage({}), QString());
    ZavovozCloudZadIntakeQuestion size;
    size.prompt = QStringLiteral("Team size?");
    size.options = { { QStringLiteral("small"), QStringLiteral("1-10") } };
    const ZadClarificationAnswer unmatched { size, QStringLiteral("huge"), QString() };
    const ZadClarificationAnswer matched { size, QStringLiteral("small"), QStringLiteral("growing") };
    const ZadClarificationAnswer blank { size, QString(), QStringLiteral("tbd") };
    EXPECT_EQ(zadClarificationsMessage({ matched, unmatched, blank }),
        QStringLiteral("Clarifications:\n- Team size? 1-10 (growing)\n- Team size? huge\n- Team size?  (tbd)"));
}

} // namespace
} // namespace zavovoz::testing
