// Saves PNG grabs of the assistant's pages for a person to look at, light and dark, at the
// window's default and minimum size. Runs only when ZAVOVOZ_GRAB_DIR names a folder.

#include "Assistant/ZadProjectWorkbookBuilder.h"
#include "Cloud/CloudJson.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetButton.h"
#include "Store/EventLoopWait.h"
#include "TestSupport/FakeZadAssistant.h"
#include "Zad/ZadProjectReviewView.h"
#include "Zad/ZadProjectStartView.h"
#include "Zad/ZadPromptBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace zavovoz::testing {
namespace {

class ZadGrabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("ZAVOVOZ_GRAB_DIR");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "ZAVOVOZ_GRAB_DIR is not set";
        QDir().mkpath(m_folder);
    }
    void TearDown() override { Appearance::instance().setMode(AppearanceMode::light); }

    void grabAll(
        const QString& name, const ZadFlowPhase& phase, const std::function<void(ZadProjectStartView&)>& prepare = {})
    {
        for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                ZadProjectStartView page(phase, {});
                page.resize(size);
                page.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
                if (prepare)
                    prepare(page);
                runEventLoop(60);
                const QString file
                    = QStringLiteral("%1/zad-%2-%3-%4x%5.png")
                          .arg(m_folder, name,
                              mode == AppearanceMode::dark ? QStringLiteral("dark") : QStringLiteral("light"))
                          .arg(size.width())
                          .arg(size.height());
                EXPECT_TRUE(page.grab().save(file));
            }
        }
    }
    static ZadReviewModel review()
    {
        ZadReviewModel model;
        model.blueprint
            = cloud::decodeCloudJson<cloud::ZavovozCloudZadProjectBlueprint>(QJsonValue(FakeZadAssistant::blueprint()));
        model.workbook = ZadProjectWorkbookBuilder::makeWorkbook(model.blueprint);
        return model;
    }

    QString m_folder;
};

TEST_F(ZadGrabs, EveryPhase)
{
    grabAll(QStringLiteral("idle"), ZadFlowPhase::idle());
    grabAll(QStringLiteral("failed"),
        ZadFlowPhase::failed(
            { QStringLiteral("Zad's model took too long to respond. Try again."), ZadProjectStage::drafting }),
        [](ZadProjectStartView& page) {
            page.promptBox()->setPrompt(QStringLiteral("Track client projects, deadlines and budgets."));
        });
    grabAll(QStringLiteral("cancelled"), ZadFlowPhase::cancelled());
    grabAll(QStringLiteral("running"), ZadFlowPhase::running(ZadProjectStage::drafting));
    grabAll(QStringLiteral("running-long"), ZadFlowPhase::idle(), [](ZadProjectStartView& page) {
        page.promptBox()->setPrompt(QStringLiteral("Track client projects for a small design agency: every client "
                                                   "with its contacts, the projects we run for them with deadlines, "
                                                   "owners and budgets, the invoices we send and the follow-ups "
                                                   "we owe after each delivery, and a calendar of it all."));
        page.setPhase(ZadFlowPhase::running(ZadProjectStage::drafting));
    });
    const QList<cloud::ZavovozCloudZadIntakeQuestion> questions {
        cloud::decodeCloudJson<cloud::ZavovozCloudZadIntakeQuestion>(QJsonValue(FakeZadAssistant::question("team",
            "How many people will use this project?", { "solo", "small team", "whole company" }, "small team"))),
        cloud::decodeCloudJson<cloud::ZavovozCloudZadIntakeQuestion>(QJsonValue(FakeZadAssistant::question(
            "billing", "How do you bill clients?", { "hourly", "fixed fee" }, "hourly", false))),
    };
    grabAll(QStringLiteral("clarifying"), ZadFlowPhase::clarifying({ QUuid::createUuid(), questions }));
    const QList<cloud::ZavovozCloudZadIntakeQuestion> edges {
        cloud::decodeCloudJson<cloud::ZavovozCloudZadIntakeQuestion>(
            QJsonValue(QJsonObject { { "key", "notes" }, { "prompt", "Anything else Zad should know?" } })),
        cloud::decodeCloudJson<cloud::ZavovozCloudZadIntakeQuestion>(
            QJsonValue(FakeZadAssistant::question("wide", "Which workflow fits best?",
                { "intake, review, approval, scheduling, delivery, invoicing and follow-up for every client", "short" },
                "short", false))),
    };
    grabAll(QStringLiteral("clarifying-edges"), ZadFlowPhase::clarifying({ QUuid::createUuid(), edges }));
    grabAll(QStringLiteral("reviewing"), ZadFlowPhase::reviewing(review()));
    grabAll(QStringLiteral("reviewing-bottom"), ZadFlowPhase::reviewing(review()), [](ZadProjectStartView& page) {
        if (auto* review = page.findChild<ZadProjectReviewView*>())
            QTest::mouseClick(review->refineButton(), Qt::LeftButton);
        runEventLoop(30);
        auto* scroll = page.findChild<QScrollArea*>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });
}

} // namespace
} // namespace zavovoz::testing
