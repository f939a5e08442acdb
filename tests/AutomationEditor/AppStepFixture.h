#pragma once
// An app step shown in the drawn action form inside a scroll area of a window at the default
// window size, with the helpers its tests share: waiting until the background loads and the
// queued rebuild finish, finding controls by name, clicking, and grabbing the window in light
// and dark at the default and smallest window size (to ZAVOVOZ_SCREENSHOT_DIR when set).

#include "ActionFormFixture.h"
#include "FormScreens.h"

#include "AutomationEditor/AutomationActionFormSection.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetLabel.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

namespace zavovoz::testing {

class AppStepSectionTest : public ActionFormFixture {
protected:
    using Registry = AutomationAppRegistry;

    void TearDown() override
    {
        window.reset();
        Appearance::instance().setMode(AppearanceMode::light);
    }

    static AutomationAction appStep(const QString& appID, const QString& actionID)
    {
        AutomationAction action = step(AutomationActionKind::app);
        action.appID = appID;
        action.appActionID = actionID;
        action.appConnectionID = Registry::defaultConnectionID(appID);
        action.appInputValues = Registry::defaultInputValues(appID, QStringView(actionID));
        return action;
    }

    AutomationActionFormSection& show(const AutomationAction& action)
    {
        form = new AutomationActionFormSection(store, automationWith(AutomationTriggerKind::recordCreated, { action }),
            action.id, AutomationSectionChrome::shown,
            { {}, [this](const AutomationAction& draft) { published.append(draft); }, {} });
        bool exposed = false;
        window = showFormInWindow(form, &exposed);
        EXPECT_TRUE(exposed);
        settle();
        return *form;
    }
    // The background connection load and the queued rebuild both finish. A rebuild can start
    // another background load, so each round waits for the pool again.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    template <class T> T* named(const char* name) const { return form->findChild<T*>(QString::fromLatin1(name)); }
    const ActionFormState& state() const { return form->model().state(); }
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    QString message() const
    {
        auto* label = named<SheetLabel>("connection-message");
        return label ? label->text() : QString();
    }
    void grabAll(const QString& name)
    {
        for (const QImage& image : grabInBothAppearances(*window, name))
            EXPECT_FALSE(image.isNull());
    }

    std::unique_ptr<QWidget> window;
    AutomationActionFormSection* form = nullptr;
};

} // namespace zavovoz::testing
