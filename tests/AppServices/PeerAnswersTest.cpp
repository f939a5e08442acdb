// Every peer the application reads an answer from, by every framing a hostile or broken peer
// may answer in: each read runs in a process of its own (PeerReadProbe), whose peak resident
// size is what the read held. An answer past the road's limit is refused in the road's words
// without being held, whatever its framing; one that trickles, and a peer that stays silent,
// end at the road's deadline (the probe's clock leaps a day after its first seconds).

#include "AI/LocalAIError.h"
#include "AI/LocalHttpExchange.h"
#include "AppServices/Updates/FeedUpdater.h"
#include "Automation/NetworkAutomationHTTPPerformer.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportClient.h"
#include "TestSupport/AddressSanitized.h"
#include "TestSupport/PeerFramings.h"

#include "ModelServerBackend.h"
#include "WorkerHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

struct Road {
    const char* name; // as the probe takes it
    const char* path; // where on the peer the road asks
    qint64 limitBytes;
    const char* refusedTooLarge;
    const char* refusedSlow; // a trickle past the deadline, and a silence past the time-out
};

const Road roads[] = {
    { "worker", "", worker::ModelServerBackend::maximumAnswerBytes, LocalAIMessages::unreadableResult,
        "Local AI could not finish." },
    { "app-model", "/v1/chat/completions", LocalHttpExchange::maximumAnswerBytes, LocalAIMessages::unreadableResult,
        "The request timed out." },
    { "cloud", "/api/v1/projects", cloud::cloudAnswerByteLimit, "no answer the client can use",
        "The request timed out." },
    { "identity", "", cloud::cloudAnswerByteLimit, "The sign-in service could not complete the request.",
        "The sign-in service did not answer in time." },
    { "http-step", "/hook", NetworkAutomationHTTPPerformer::maximumAnswerBytes, "HTTP response is larger than 4 MB",
        "HTTP request timed out" },
    { "import", "/", GoogleSheetsImportClient::maximumAnswerBytes, "Zavovoz could not read the import response.",
        "The request timed out." },
    { "feed", "/feed.json", FeedUpdater::maximumFeedBytes, "The update feed could not be read.",
        "The update feed did not answer in time." },
};

struct PeerCase {
    const Road* road;
    PeerFraming framing;
};

void PrintTo(const PeerCase& peerCase, std::ostream* stream)
{
    *stream << peerCase.road->name << '/' << peerFramingName(peerCase.framing);
}

std::vector<PeerCase> everyPeerByEveryFraming()
{
    std::vector<PeerCase> cases;
    for (const Road& road : roads) {
        for (PeerFraming framing : allPeerFramings)
            cases.push_back({ &road, framing });
    }
    return cases;
}

// What the process of the read may hold beyond the answer's limit: the network's buffers, the
// threads and libraries a first exchange brings in, the decoding of what was kept.
constexpr qint64 slackBytes = qint64(8) << 20;

struct ProbeResult {
    QString outcome;
    qint64 held = -1;
    int exitCode = -1; // not 0 also when a sanitizer found something in the probe
    QByteArray output;
};

ProbeResult probe(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PeerReadProbe")));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.start();
    ProbeResult result;
    if (!process.waitForStarted(replyLimitMilliseconds) || !process.waitForFinished(replyLimitMilliseconds)) {
        process.kill();
        process.waitForFinished();
        result.output = "the probe did not end: " + process.readAll();
        return result;
    }
    result.output = process.readAllStandardOutput() + process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    for (const QByteArray& line : result.output.split('\n')) {
        if (line.startsWith("outcome: "))
            result.outcome = QString::fromUtf8(line.mid(9));
        else if (line.startsWith("held: "))
            result.held = line.mid(6).toLongLong();
    }
    return result;
}

class EveryPeerByEveryFraming : public ::testing::TestWithParam<PeerCase> { };

TEST_P(EveryPeerByEveryFraming, TheReadHoldsNoMoreThanTheRoadsLimitAndEndsInTheRoadsWords)
{
    const Road& road = *GetParam().road;
    const PeerFraming framing = GetParam().framing;
    ProbeResult result;
    if (QLatin1String(road.name) == QLatin1String("worker")) {
        // The worker's backend launches the fake model server, which answers in the framing.
        WorkerSetup setup;
        result = probe(QStringList { QString::fromLatin1(road.name), QString::fromLatin1(peerFramingName(framing)) }
                + setup.llamaArguments(),
            setup.environment);
    } else {
        PeerFramingServer server(framing);
        ASSERT_NE(server.port(), 0);
        result = probe({ QString::fromLatin1(road.name), QString::fromStdString(server.url(road.path)) },
            QProcessEnvironment::systemEnvironment());
        EXPECT_GE(server.requests(), 1) << result.output.toStdString();
    }
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    const bool slow = framing == PeerFraming::trickle || framing == PeerFraming::silence;
    EXPECT_EQ(result.outcome, QString::fromLatin1(slow ? road.refusedSlow : road.refusedTooLarge))
        << result.output.toStdString();
    ASSERT_GE(result.held, 0) << result.output.toStdString();
    // The sanitizer's quarantine keeps the refused reads resident.
    if (!addressSanitized) {
        EXPECT_LT(result.held, road.limitBytes + slackBytes)
            << "the read held " << (result.held >> 20) << " MiB against a limit of " << (road.limitBytes >> 20)
            << " MiB";
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, EveryPeerByEveryFraming, ::testing::ValuesIn(everyPeerByEveryFraming()),
    [](const ::testing::TestParamInfo<PeerCase>& info) {
        std::string name = std::string(info.param.road->name) + "_" + peerFramingName(info.param.framing);
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        return name;
    });

} // namespace
