// Whether the process an identity names has ended: a child of the test before and after its
// end, and identities that name no process of this machine's current boot.
#include "Support/ProcessIdentity.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace zavovoz {
namespace {

TEST(ProcessIdentity, TellsAnEndedProcessFromOneThatMayRun)
{
    const QString self = ProcessIdentity::current();
    const QStringList parts = self.split(u'/');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_FALSE(ProcessIdentity::hasEnded(self));

    const struct {
        const char* name;
        QString identity;
        bool ended;
    } cases[] = {
        { "another machine", QStringLiteral("elsewhere/") + parts.mid(1).join(u'/'), false },
        { "an earlier boot", parts[0] + QStringLiteral("/earlier-boot/") + parts.mid(2).join(u'/'), true },
        { "this number, started at another moment",
            parts.mid(0, 3).join(u'/') + u'/' + QString::number(parts[3].toLongLong() + 1), true },
        { "not an identity", QStringLiteral("zavovoz-local-1"), false },
        { "empty", QString(), false },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        EXPECT_EQ(ProcessIdentity::hasEnded(check.identity), check.ended);
    }
}

TEST(ProcessIdentity, AChildHasEndedOnceItExits)
{
    QProcess child;
    child.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("read line") });
    ASSERT_TRUE(child.waitForStarted(30000));
    // The child's identity as it would write it: this process's machine and boot, its number
    // and its start, read the same way.
    QString identity;
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child.processId()));
        ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const QStringList self = ProcessIdentity::current().split(u'/');
        identity = self[0] + u'/' + self[1] + u'/' + QString::number(child.processId()) + u'/'
            + QString::fromLatin1(fields.at(19));
    }
    EXPECT_FALSE(ProcessIdentity::hasEnded(identity));
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_TRUE(ProcessIdentity::hasEnded(identity));
}

} // namespace
} // namespace zavovoz
