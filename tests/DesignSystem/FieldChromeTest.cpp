#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextArea.h"
#include "DesignSystem/SheetTextFieldChrome.h"

#include "KitFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace zavovoz;

namespace {

// A focusable control that is not a text editor.
class CustomControl : public QWidget {
public:
    CustomControl()
    {
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(60, 20);
    }
};

class FieldWidget : public KitFixture {
protected:
    void settleEvents() { QCoreApplication::processEvents(); }

    static QPoint centreOf(QWidget* widget) { return widget->rect().center(); }
};

} // namespace

TEST_F(FieldWidget, FieldSizesAndPaddingsFollowTheSize)
{
    struct Case {
        SheetFieldSize size;
        int height;
        int padding;
    };
    const Case cases[] = { { SheetFieldSize::compact, 28, 8 }, { SheetFieldSize::regular, 32, 12 } };
    for (const auto& c : cases) {
        auto* field = new SheetTextFieldChrome(c.size);
        auto* container = new SheetInputContainerChrome(c.size);
        auto* inner = new QLineEdit;
        container->addWidget(inner, 1);
        layout->addWidget(field);
        layout->addWidget(container);
        field->show();
        container->show();
        show();
        EXPECT_EQ(field->height(), c.height);
        EXPECT_EQ(field->lineEdit()->x(), c.padding);
        EXPECT_EQ(field->width() - field->lineEdit()->geometry().right() - 1, c.padding);
        EXPECT_EQ(field->lineEdit()->font().pixelSize(), 14);
        EXPECT_EQ(container->height(), c.height);
        EXPECT_EQ(inner->x(), c.padding);
        EXPECT_EQ(container->width() - inner->geometry().right() - 1, 4);
        delete field;
        delete container;
    }
}

TEST_F(FieldWidget, TheBorderTurnsBlueAndThickerWhileFocusedAndAContainerStrongOnHoverOnly)
{
    auto* field = new SheetTextFieldChrome(SheetFieldSize::regular);
    auto* container
        = new SheetInputContainerChrome(SheetFieldSize::compact, SheetInputContainerChrome::Hover::followsPointer);
    auto* containerLine = new QLineEdit;
    container->addWidget(containerLine, 1);
    auto* quiet = new SheetInputContainerChrome(SheetFieldSize::regular);
    auto* quietLine = new QLineEdit;
    quiet->addWidget(quietLine, 1);
    auto* area = new SheetTextArea(90, 300);
    auto* titled = new SheetFormField(QStringLiteral("Name"), DesignTokens::captionMediumFont, field);
    layout->addWidget(titled);
    layout->addWidget(container);
    layout->addWidget(quiet);
    layout->addWidget(area);
    show();
    field->lineEdit()->clearFocus(); // the window gave it the focus on activation

    const QColor fill = DesignTokens::appBackground.resolved();
    EXPECT_EQ(field->currentBorderColor(), DesignTokens::border.resolved());
    EXPECT_EQ(field->currentBorderWidth(), 1.0);
    EXPECT_TRUE(near(pixel(field, { 1, field->height() / 2 }), fill));

    QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, centreOf(field->lineEdit()));
    ASSERT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->currentBorderColor(), DesignTokens::blue.resolved());
    EXPECT_EQ(field->currentBorderWidth(), 1.5);
    EXPECT_TRUE(near(pixel(field, { 0, field->height() / 2 }), DesignTokens::blue.resolved()));
    EXPECT_FALSE(near(pixel(field, { 1, field->height() / 2 }), fill, 10)); // the extra half point

    // Hover strengthens only the container's border; focus wins over it.
    auto settle
        = [](SheetFieldChrome* chrome) { ASSERT_TRUE(QTest::qWaitFor([&] { return !chrome->isAnimating(); }, 2000)); };
    hover(container);
    hover(field);
    settle(container);
    EXPECT_EQ(container->currentBorderColor(), DesignTokens::borderStrong.resolved());
    unhover(container);
    settle(container);
    EXPECT_EQ(container->currentBorderColor(), DesignTokens::border.resolved());
    EXPECT_EQ(field->currentBorderColor(), DesignTokens::blue.resolved());

    // A container's border never shows the focus inside it; one that does not follow the
    // pointer stays plain under it too.
    QTest::mouseClick(containerLine, Qt::LeftButton, {}, centreOf(containerLine));
    ASSERT_TRUE(containerLine->hasFocus());
    EXPECT_EQ(container->currentBorderColor(), DesignTokens::border.resolved());
    EXPECT_EQ(container->currentBorderWidth(), 1.0);
    QTest::mouseClick(quietLine, Qt::LeftButton, {}, centreOf(quietLine));
    ASSERT_TRUE(quietLine->hasFocus());
    hover(quiet);
    settle(quiet);
    EXPECT_EQ(quiet->currentBorderColor(), DesignTokens::border.resolved());
    EXPECT_EQ(quiet->currentBorderWidth(), 1.0);
    EXPECT_TRUE(near(pixel(quiet, { 0, quiet->height() / 2 }), DesignTokens::border.resolved()));
    unhover(quiet);
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, centreOf(field->lineEdit()));

    // Disabled, the whole chrome shows at 45 %: its border fades toward the window.
    const QColor background = window->palette().color(QPalette::Window);
    const QColor border = DesignTokens::border.resolved();
    const QColor borderShown = pixel(container, { 0, container->height() / 2 });
    container->setEnabled(false);
    const QColor fadedShown = pixel(container, { 0, container->height() / 2 });
    EXPECT_TRUE(near(borderShown, border)) << borderShown.name().toStdString();
    EXPECT_TRUE(near(fadedShown, faded(background, border, DesignTokens::disabledOpacity)))
        << fadedShown.name().toStdString();

    EXPECT_EQ(area->height(), 90);
    EXPECT_LE(area->width(), 300);
    EXPECT_EQ(titled->content()->y() - titled->titleLabel()->geometry().bottom() - 1, 8);
    EXPECT_EQ(titled->titleLabel()->palette().color(QPalette::WindowText), DesignTokens::textSecondary.resolved());
}

TEST_F(FieldWidget, APressOutsideTheFocusedInputEndsEditingAndStillReachesItsTarget)
{
    struct Case {
        const char* what;
        Qt::MouseButton button;
        bool inside; // a press on the field or on its 1-point margin
        bool keepsFocus;
    };
    const Case cases[] = {
        { "inside the field", Qt::LeftButton, true, true },
        { "left elsewhere", Qt::LeftButton, false, false },
        { "right elsewhere", Qt::RightButton, false, false },
        { "middle elsewhere", Qt::MiddleButton, false, false },
    };
    auto* field = new SheetTextFieldChrome(SheetFieldSize::regular);
    auto* target = new ClickTarget;
    layout->addWidget(field);
    layout->addWidget(target);
    show();
    for (const auto& c : cases) {
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, centreOf(field->lineEdit()));
        ASSERT_TRUE(field->lineEdit()->hasFocus()) << c.what;
        const int pressesBefore = target->presses;
        if (c.inside)
            QTest::mouseClick(field, c.button, {}, QPoint(2, 2));
        else
            QTest::mouseClick(target, c.button, {}, centreOf(target));
        settleEvents();
        EXPECT_EQ(field->lineEdit()->hasFocus(), c.keepsFocus) << c.what;
        EXPECT_EQ(target->presses - pressesBefore, c.inside ? 0 : 1) << c.what;
    }

    // The margin: one point outside the field still counts as the field.
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, centreOf(field->lineEdit()));
    const QPoint justBelow = field->mapTo(window.get(), QPoint(field->width() / 2, field->height()));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, justBelow);
    settleEvents();
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, justBelow + QPoint(0, 2));
    settleEvents();
    EXPECT_FALSE(field->lineEdit()->hasFocus());
}

TEST_F(FieldWidget, OnlyTheInputHoldingTheFocusGivesItUp)
{
    auto* first = new SheetTextFieldChrome(SheetFieldSize::regular);
    auto* second = new SheetTextFieldChrome(SheetFieldSize::regular);
    auto* custom = new SheetInputContainerChrome(SheetFieldSize::regular);
    auto* control = new CustomControl;
    custom->addWidget(control);
    auto* target = new ClickTarget;
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(custom);
    layout->addWidget(target);
    show();

    // A press in the second input moves the focus there rather than clearing it.
    QTest::mouseClick(first->lineEdit(), Qt::LeftButton, {}, centreOf(first->lineEdit()));
    QTest::mouseClick(second->lineEdit(), Qt::LeftButton, {}, centreOf(second->lineEdit()));
    settleEvents();
    EXPECT_TRUE(second->lineEdit()->hasFocus());

    // A press in another window leaves the input alone.
    QWidget other;
    other.resize(200, 100);
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(50, 50));
    settleEvents();
    EXPECT_EQ(window->focusWidget(), second->lineEdit());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(second->lineEdit()->hasFocus());

    // A focused control that is not a text editor is never resigned.
    control->setFocus();
    ASSERT_TRUE(control->hasFocus());
    QTest::mouseClick(target, Qt::LeftButton, {}, centreOf(target));
    settleEvents();
    EXPECT_TRUE(control->hasFocus());
}
