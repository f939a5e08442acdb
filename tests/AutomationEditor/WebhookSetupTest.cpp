// The webhook set-up of a trigger against the fake hosted service on 127.0.0.1: loading when it
// shows, creating, copying, switching, resetting, the latest request and its payload, the hints,
// and the failures the store reports; and its text rules.
#include "CloudBridgeFixture.h"
#include "FormScreens.h"

#include "AutomationEditor/AutomationTriggerFormSection.h"
#include "AutomationEditor/AutomationWebhookTriggerSetupView.h"
#include "AutomationEditor/StoreTriggerFormStore.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

class WebhookSetupTest : public CloudBridgeFixture {
protected:
    void SetUp() override
    {
        CloudBridgeFixture::SetUp();
        answerBootstrap();
        ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
        formStore = std::make_unique<StoreTriggerFormStore>(*store);
        automation.id = QUuid::createUuid();
        automation.trigger.kind = AutomationTriggerKind::webhookReceived;
        automation.trigger.isSelected = true;
    }
    void TearDown() override
    {
        view.reset();
        formStore.reset();
        CloudBridgeFixture::TearDown();
    }
    QString path() const
    {
        return FakeCloudProjectService::projectPath(projectID) + QStringLiteral("/automations/")
            + automation.id.toString(QUuid::WithoutBraces).toLower() + QStringLiteral("/webhook");
    }
    QJsonObject answer(const std::optional<QString>& url, const QString& status = QStringLiteral("active"),
        const std::optional<QString>& sample = std::nullopt) const
    {
        QJsonObject webhook { { QStringLiteral("automationId"), automation.id.toString(QUuid::WithoutBraces) },
            { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { QStringLiteral("projectId"), projectID.toString(QUuid::WithoutBraces) },
            { QStringLiteral("status"), status }, { QStringLiteral("updatedAt"), qint64(1'700'000'000'000) } };
        if (url)
            webhook.insert(QStringLiteral("webhookUrl"), *url);
        if (sample) {
            webhook.insert(QStringLiteral("samplePayloadJSON"), *sample);
            webhook.insert(QStringLiteral("sampleReceivedAt"), qint64(1'700'000'000'000));
        }
        return QJsonObject { { QStringLiteral("webhook"), webhook } };
    }
    void showView()
    {
        view = std::make_unique<AutomationWebhookTriggerSetupView>(*formStore, automation, 520);
        view->resize(560, 420);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    bool idle() const { return !store->cloudSession().automationWebhookOperationIDs().contains(automation.id); }
    template <class T> T* named(const char* name) const { return view->findChild<T*>(QString::fromLatin1(name)); }
    // Waits until the view shows a widget of that name (the view rebuilds after the models).
    template <class T> T* await(const char* name) const
    {
        waitUntil([&] { return named<T>(name) != nullptr; }, 10000);
        return named<T>(name);
    }
    QString hintText(const char* name) const
    {
        auto* hint = named<SheetInlineHint>(name);
        return hint ? hint->textLabel()->text() : QString();
    }

    QUuid projectID;
    Automation automation;
    std::unique_ptr<StoreTriggerFormStore> formStore;
    std::unique_ptr<AutomationWebhookTriggerSetupView> view;
};

TEST_F(WebhookSetupTest, ALongAddressIsCutInItsMiddleToTheWidthItHasAndCopiesWhole)
{
    projectID = openServiceProject();
    const QString url
        = QStringLiteral("https://hooks.example/") + QString(80, QLatin1Char('a')) + QStringLiteral("/tail-end-9f3");
    server.succeed("GET", path(), answer(url));
    showView();
    ASSERT_NE(await<SheetLabel>("webhook-url"), nullptr);
    for (const int width : { 560, 360, 260 }) {
        view->resize(width, 420);
        QApplication::processEvents();
        auto* address = named<SheetLabel>("webhook-url");
        const QString shown = address->text();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << width;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("https://hooks"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("-9f3"))) << shown.toStdString();
        EXPECT_LE(address->fontMetrics().horizontalAdvance(shown), address->contentsRect().width()) << width;
        EXPECT_EQ(address->toolTip(), url);
    }
    QTest::mouseClick(named<SheetButton>("webhook-copy"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
}

TEST_F(WebhookSetupTest, CreatingShowsTheTrimmedAddressWhichCopiesAndSwitchesOff)
{
    projectID = openServiceProject();
    server.succeed("GET", path(), QJsonObject {});
    showView();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", path()) == 1 && idle(); }, 10000));
    ASSERT_TRUE(waitUntil([&] {
        auto* ready = named<SheetButton>("webhook-create");
        return ready && ready->isEnabled();
    }));
    auto* create = named<SheetButton>("webhook-create");
    EXPECT_EQ(hintText("webhook-create-hint"),
        QStringLiteral("Create a Cloud webhook URL, then send JSON to it from another app."));

    // While the creation runs, the button is off.
    server.answer("POST", path(),
        FakeCloudServer::json(
            200, FakeCloudServer::envelope(answer(QStringLiteral("  https://hooks.example/abc \n"))), 300));
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        auto* busy = named<SheetButton>("webhook-create");
        return busy && !busy->isEnabled();
    }));
    auto* address = await<SheetLabel>("webhook-url");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->toolTip(), QStringLiteral("https://hooks.example/abc"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Created webhook URL"));
    ASSERT_TRUE(waitUntil([&] { return idle() && named<QAbstractButton>("webhook-switch")->isEnabled(); }, 10000));
    EXPECT_EQ(hintText("webhook-latest-hint"), QStringLiteral("Waiting for a JSON request."));
    EXPECT_TRUE(hintText("webhook-status-hint")
                    .startsWith(QStringLiteral("This automation will not run until this is fixed: ")))
        << hintText("webhook-status-hint").toStdString();

    QTest::mouseClick(named<SheetButton>("webhook-copy"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://hooks.example/abc"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Copied webhook URL"));
    EXPECT_TRUE(view->didCopyURL());
    ASSERT_TRUE(waitUntil(
        [&] { return named<SheetButton>("webhook-copy")->accessibleName() == QStringLiteral("Webhook URL copied"); }));
    ASSERT_TRUE(waitUntil([&] { return !view->didCopyURL(); }, 10000));
    ASSERT_TRUE(waitUntil(
        [&] { return named<SheetButton>("webhook-copy")->accessibleName() == QStringLiteral("Copy webhook URL"); }));

    server.succeed("PATCH", path(), answer(QStringLiteral("https://hooks.example/abc"), QStringLiteral("disabled")));
    auto* toggle = named<QAbstractButton>("webhook-switch");
    EXPECT_TRUE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] {
            auto* title = named<SheetLabel>("webhook-enabled-title");
            return idle() && title && title->text() == QStringLiteral("Webhook is disabled");
        },
        10000));
    EXPECT_FALSE(named<QAbstractButton>("webhook-switch")->isChecked());
    const QJsonObject body
        = QJsonDocument::fromJson(FakeCloudServer::plainBody(server.requestsTo(path()).last())).object();
    EXPECT_EQ(body.value(QStringLiteral("status")).toString(), QStringLiteral("disabled"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Webhook disabled"));
}

TEST_F(WebhookSetupTest, TheLatestRequestShowsItsPayloadAndFailuresChangeNothing)
{
    projectID = openServiceProject();
    server.succeed("GET", path(),
        answer(QStringLiteral("https://hooks.example/1"), QStringLiteral("active"),
            QStringLiteral(" {\"b\":1,\"a\":2} ")));
    showView();
    auto* payload = await<SheetLabel>("webhook-payload");
    ASSERT_NE(payload, nullptr);
    EXPECT_LT(payload->text().indexOf(QStringLiteral("\"a\"")), payload->text().indexOf(QStringLiteral("\"b\"")));
    // The scroll view, at most 148 high, sits 8 in from every edge of its panel.
    auto* scroll = named<QScrollArea>("webhook-payload-scroll");
    auto* panel = named<QWidget>("webhook-payload-panel");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->maximumHeight(), 148);
    EXPECT_EQ(QRect(scroll->mapTo(panel, QPoint(0, 0)), scroll->size()), panel->rect().adjusted(8, 8, -8, -8));
    EXPECT_TRUE(hintText("webhook-latest-hint").startsWith(QStringLiteral("JSON received ")));
    EXPECT_TRUE(
        hintText("webhook-status-hint")
            .startsWith(QStringLiteral("Data was received, but this automation will not run until this is fixed: ")));

    // A refused switch leaves it on and says why in an alert.
    server.refuse("PATCH", path(), 400, QStringLiteral("x"), QStringLiteral("Text"));
    QTest::mouseClick(named<QAbstractButton>("webhook-switch"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value() && idle(); }, 10000));
    EXPECT_EQ(store->alertMessage(), QStringLiteral("Text"));
    ASSERT_TRUE(waitUntil([&] { return named<QAbstractButton>("webhook-switch")->isEnabled(); }));
    EXPECT_TRUE(named<QAbstractButton>("webhook-switch")->isChecked());

    // The address menu's one item carries the reset symbol.
    auto* item = view->findChild<QAction*>(QStringLiteral("webhook-reset-item"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Reset URL…"));
    EXPECT_EQ(item->data().toString(), QStringLiteral("arrow.clockwise"));
    EXPECT_FALSE(item->icon().isNull());

    // A reset asks first; its answer shows the new address.
    server.succeed("POST", path() + QStringLiteral("/reset"), answer(QStringLiteral("https://hooks.example/2")));
    view->confirmReset();
    QMessageBox* confirmation = view->resetConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), QStringLiteral("Reset webhook URL?"));
    QTest::mouseClick(confirmation->findChild<QPushButton*>(QStringLiteral("webhook-reset-confirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] {
            auto* address = named<SheetLabel>("webhook-url");
            return address && address->toolTip() == QStringLiteral("https://hooks.example/2");
        },
        10000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Reset webhook URL"));

    // Cancelling sends nothing.
    const qsizetype resets = requestsTo("POST", path() + QStringLiteral("/reset"));
    view->confirmReset();
    QTest::mouseClick(
        view->resetConfirmation()->findChild<QPushButton*>(QStringLiteral("webhook-reset-cancel")), Qt::LeftButton);
    pump(200);
    EXPECT_EQ(requestsTo("POST", path() + QStringLiteral("/reset")), resets);
}

TEST_F(WebhookSetupTest, WithoutACloudProjectNothingLoadsAndCreatingSaysWhatToDo)
{
    showView();
    auto* create = await<SheetButton>("webhook-create");
    ASSERT_NE(create, nullptr);
    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_EQ(store->alertMessage(), QStringLiteral("Move this project to Zavovoz Cloud before adding a webhook."));
    EXPECT_EQ(AutomationWebhookTriggerSetupView::taskKey(std::nullopt, automation.id),
        QStringLiteral("none-") + automation.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(store->cloudSession().automationWebhooks().isEmpty());
}

TEST_F(WebhookSetupTest, TheWebhookTriggerFormIsGrabbedWithItsAddressAndPayload)
{
    projectID = openServiceProject();
    server.succeed("GET", path(),
        answer(QStringLiteral("https://hooks.example/a-rather-long-address-for-the-webhook-of-this-automation"),
            QStringLiteral("active"), QStringLiteral("{\"email\":\"ana@example.com\",\"plan\":\"pro\",\"seats\":3}")));
    auto* form = new AutomationTriggerFormSection(*formStore, automation, AutomationSectionChrome::shown);
    bool exposed = false;
    const std::unique_ptr<QWidget> window = showFormInWindow(form, &exposed);
    ASSERT_TRUE(exposed);
    ASSERT_TRUE(
        waitUntil([&] { return form->findChild<SheetLabel*>(QStringLiteral("webhook-payload")) != nullptr; }, 10000));
    const QList<QImage> images = grabInBothAppearances(*window, QStringLiteral("trigger-form-webhook-address"));
    EXPECT_EQ(images.size(), 4);
}

TEST(WebhookSetupTextTest, AddressesArePassedTrimmedAndPayloadsPrettyPrintedWhenTheyAreJSON)
{
    cloud::ZavovozCloudAutomationWebhook webhook;
    EXPECT_FALSE(AutomationWebhookTriggerSetupView::webhookURL(webhook));
    webhook.webhookUrl = QStringLiteral(" \n ");
    EXPECT_FALSE(AutomationWebhookTriggerSetupView::webhookURL(webhook));
    webhook.webhookUrl = QStringLiteral(" https://h/1\n");
    EXPECT_EQ(AutomationWebhookTriggerSetupView::webhookURL(webhook), QStringLiteral("https://h/1"));

    using V = AutomationWebhookTriggerSetupView;
    EXPECT_EQ(V::prettyPrintedPayload(QStringLiteral("{\"b\":1,\"a\":[true,null]}")),
        QStringLiteral("{\n    \"a\": [\n        true,\n        null\n    ],\n    \"b\": 1\n}"));
    for (const QString& kept : { QStringLiteral("\"text\""), QStringLiteral("42"), QStringLiteral("not json {") })
        EXPECT_EQ(V::prettyPrintedPayload(QStringLiteral("  ") + kept + QStringLiteral("\n")), kept);
    EXPECT_EQ(V::blockedMessage(false, QStringLiteral("Add an action")),
        QStringLiteral("This automation will not run until this is fixed: Add an action"));
    EXPECT_EQ(V::blockedMessage(true, QStringLiteral("Add an action")),
        QStringLiteral("Data was received, but this automation will not run until this is fixed: Add an action"));
}

} // namespace
} // namespace zavovoz::testing
