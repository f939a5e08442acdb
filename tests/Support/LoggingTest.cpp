#include "Support/Logging.h"
#include "Support/LoggableURL.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLoggingCategory>

#include <cstdio>
#include <unistd.h>

using namespace zavovoz;

namespace {

struct CapturedMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QList<CapturedMessage> captured;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    captured.append({ type, QByteArray(context.category), message });
}

// Collects what reaches the message handler while it lives, and puts the rules back.
class MessageCapture {
public:
    MessageCapture()
        : m_previous(qInstallMessageHandler(capture))
    {
        captured.clear();
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

private:
    QtMessageHandler m_previous;
};

} // namespace

TEST(Logging, LinesGoThroughTheComponentsCategoryWithTheirPrefix)
{
    MessageCapture messages;
    Logging::warning("ProjectRepository", QStringLiteral("x %s %1"));
    Logging::error("SpreadsheetStore", QStringLiteral("save failed"));
    Logging::info("Shell",
        QStringLiteral("Authorization: ")
            + Logging::maskedHeaderValue(QStringLiteral("Authorization"), QStringLiteral("Bearer abc")));
    Logging::write(LogLevel::Debug, "Shell", QStringLiteral("off unless asked"));
    ASSERT_EQ(captured.size(), 3);
    EXPECT_EQ(captured[0].type, QtWarningMsg);
    EXPECT_EQ(captured[0].category, "zavovoz.projectrepository");
    EXPECT_EQ(captured[0].text, QStringLiteral("[Zavovoz][ProjectRepository] x %s %1"));
    EXPECT_EQ(captured[1].type, QtCriticalMsg);
    EXPECT_EQ(captured[1].category, "zavovoz.spreadsheetstore");
    EXPECT_EQ(captured[2].type, QtInfoMsg);
    EXPECT_EQ(captured[2].text, QStringLiteral("[Zavovoz][Shell] Authorization: <redacted>"));
    EXPECT_EQ(&Logging::category("Shell"), &Logging::category("Shell"));
}

TEST(Logging, TheCategoryRulesDecideWhatIsWritten)
{
    MessageCapture messages;
    QLoggingCategory::setFilterRules(
        QStringLiteral("zavovoz.projectrepository.warning=false\nzavovoz.shell.debug=true"));
    Logging::warning("ProjectRepository", QStringLiteral("silenced"));
    Logging::write(LogLevel::Debug, "Shell", QStringLiteral("asked for"));
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured[0].type, QtDebugMsg);
    EXPECT_EQ(captured[0].text, QStringLiteral("[Zavovoz][Shell] asked for"));
}

TEST(Logging, TheLineHandlerWritesOurLinesAsTheyAreAndPassesOthersOn)
{
    zavovoz::testing::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(file, nullptr);
    dup2(fileno(file), STDERR_FILENO);
    {
        MessageCapture messages;
        Logging::installLineHandler();
        Logging::warning("ProjectRepository", QStringLiteral("x %s"));
        QLoggingCategory other("elsewhere");
        qCWarning(other, "passed on");
        // The handler met first passes others on to the one it replaced: here, the capture.
        ASSERT_EQ(captured.size(), 1);
        EXPECT_EQ(captured[0].category, "elsewhere");
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(file);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("[Zavovoz][ProjectRepository] x %s\n"));
}

TEST(Logging, NoLineCarriesAURLsUserInfoQueryOrFragment)
{
    struct Case {
        const char* given;
        const char* logged;
    };
    const Case cases[] = {
        { "http://user:secret@host.test:8080/import?api_key=k#top", "http://host.test:8080/import" },
        { "https://name@host.test/a/b", "https://host.test/a/b" },
        { "https://host.test?token=t", "https://host.test" },
        { "https://host.test/plain", "https://host.test/plain" },
        // Too broken for a URL parser, still cut.
        { "ftp://u:p@[::1/x?y", "ftp://[::1/x" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const QString given = QString::fromUtf8(c.given);
        EXPECT_EQ(LoggableURL::throughout(given), QString::fromUtf8(c.logged));
        const QUrl url(given);
        if (url.isValid()) {
            EXPECT_EQ(LoggableURL::of(url), QString::fromUtf8(c.logged));
        }
    }
    EXPECT_EQ(LoggableURL::throughout(QStringLiteral("Error transferring https://a:b@h.test/p?q=1 - server replied: "
                                                     "Not Found; see \"http://h.test/x?y\".")),
        QStringLiteral("Error transferring https://h.test/p - server replied: Not Found; see \"http://h.test/x\"."));
    EXPECT_EQ(LoggableURL::throughout(QStringLiteral("no address here ?a=b")), QStringLiteral("no address here ?a=b"));

    // A line that quotes a URL whole still leaves without its credentials.
    MessageCapture messages;
    Logging::warning("Analytics", QStringLiteral("Upload failed: https://user:pw@host.test/batch/?api_key=k"));
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured[0].text, QStringLiteral("[Zavovoz][Analytics] Upload failed: https://host.test/batch/"));
}
