/*
 * Drives the sqlite3 shell through its standard input and takes the printed word "held" as proof
 * of the lock, so a test has to check holds() before it relies on one.
 */
#include "HeldByAnotherProgram.h"

namespace zavovoz::testing {

namespace {

constexpr int shellLimitMilliseconds = 30'000;

} // namespace

HeldByAnotherProgram::HeldByAnotherProgram(const QString& path)
{
    m_shell.setProcessChannelMode(QProcess::MergedChannels);
    m_shell.start(QStringLiteral("/usr/bin/sqlite3"), { path });
    if (!m_shell.waitForStarted(shellLimitMilliseconds))
        return;
    // A failed BEGIN stops the shell (-bail) before it prints.
    m_shell.write(".bail on\nBEGIN IMMEDIATE;\n.print held\n");
    QByteArray said;
    // Output can arrive in pieces, so it is gathered until the word is complete; a shell that
    // exits or stays silent for 30 seconds leaves m_holds false.
    while (!said.contains("held\n") && m_shell.state() == QProcess::Running
        && m_shell.waitForReadyRead(shellLimitMilliseconds))
        said += m_shell.readAll();
    m_holds = said.contains("held\n");
}

void HeldByAnotherProgram::release()
{
    if (m_shell.state() == QProcess::NotRunning)
        return;
    m_shell.write("ROLLBACK;\n");
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(shellLimitMilliseconds))
        m_shell.kill();
    m_holds = false;
}

HeldByAnotherProgram::~HeldByAnotherProgram()
{
    release();
    m_shell.waitForFinished(shellLimitMilliseconds);
}

} // namespace zavovoz::testing
