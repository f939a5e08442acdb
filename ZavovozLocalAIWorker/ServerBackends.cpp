#include "ServerBackends.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zavovoz::worker {

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

SystemError fileSystemError(const std::error_code& code, const std::filesystem::path& path)
{
    return { QStringLiteral("%1: %2").arg(
        QString::fromStdString(path.string()), QString::fromLocal8Bit(code.message().c_str())) };
}

// The folder is the server's HOME: made for this user alone when it is missing, closed to others'
// writes when it is this user's, and refused when it is not a folder of this user's (in a shared
// temporary folder another user could otherwise choose what the server reads and runs).
void ensureOwnFolder(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw fileSystemError(std::error_code(errno, std::generic_category()), native.toStdString());
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0)
        throw fileSystemError(std::error_code(errno, std::generic_category()), native.toStdString());
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw SystemError { QStringLiteral("%1: the runtime folder must be this user's own.").arg(path) };
    const mode_t othersWrite = S_IWGRP | S_IWOTH;
    if ((info.st_mode & othersWrite) != 0 && ::chmod(native.constData(), info.st_mode & 07777 & ~othersWrite) != 0)
        throw fileSystemError(std::error_code(errno, std::generic_category()), native.toStdString());
}

} // namespace

WorkerLiteRTServerModel::WorkerLiteRTServerModel(const WorkerConfiguration& configuration, QObject* parent, Clock clock)
    : ModelServerBackend(configuration, parent, std::move(clock))
{
}

QString WorkerLiteRTServerModel::registryDirectoryName(const QString& serverModelID)
{
    QString name = serverModelID;
    return name.replace(u'/', QStringLiteral("--"));
}

void WorkerLiteRTServerModel::prepareLaunch()
{
    namespace fs = std::filesystem;
    const fs::path directory = fs::path(m_configuration.runtimeHomePath.toStdString()) / ".litert-lm" / "models"
        / registryDirectoryName(m_configuration.serverModelID).toStdString();
    const fs::path link = directory / "model.litertlm";
    ensureOwnFolder(m_configuration.runtimeHomePath);
    std::error_code code;
    fs::create_directories(directory, code);
    if (code)
        throw fileSystemError(code, directory);
    // A link counts even when its target is missing, so the entry is looked at itself.
    if (fs::symlink_status(link, code).type() != fs::file_type::not_found) {
        fs::remove_all(link, code);
        if (code)
            throw fileSystemError(code, link);
    }
    fs::create_symlink(fs::path(m_configuration.modelPath.toStdString()), link, code);
    if (code)
        throw fileSystemError(code, link);
}

void WorkerLiteRTServerModel::configureServerProcess(QProcess& process, quint16 port)
{
    const QStringList serve = { QStringLiteral("serve"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
        QStringLiteral("--port"), QString::number(port), QStringLiteral("--api"), QStringLiteral("openai") };
    const std::optional<QString>& script = m_configuration.runtimeScriptPath;
    if (script && QFileInfo(*script).isFile()) {
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(QStringList { *script } + serve);
    } else {
        // The developer's launcher: uvx from the PATH.
        const QString uvx = QStandardPaths::findExecutable(QStringLiteral("uvx"));
        if (uvx.isEmpty() || !isExecutableFile(uvx))
            throw WorkerRuntimeError(WorkerRuntimeError::Kind::runtimeUnavailable,
                QStringLiteral("The LiteRT-LM command line tool is not available."));
        process.setProgram(uvx);
        process.setArguments(QStringList { QStringLiteral("litert-lm") } + serve);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_configuration.runtimeHomePath);
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
}

QJsonObject WorkerLiteRTServerModel::chatBody(const ChatInput& input) const
{
    return {
        { QStringLiteral("model"), m_configuration.serverModelID },
        { QStringLiteral("input"), input.systemPrompt + QStringLiteral("\n\n") + input.userPrompt },
        { QStringLiteral("temperature"), input.temperature },
        { QStringLiteral("max_tokens"), input.maxOutputTokens },
        { QStringLiteral("stream"), false },
    };
}

QStringList WorkerLiteRTServerModel::answerPath() const
{
    return { QStringLiteral("output"), QStringLiteral("[0]"), QStringLiteral("content"), QStringLiteral("[0]"),
        QStringLiteral("text") };
}

WorkerLlamaCppServerModel::WorkerLlamaCppServerModel(
    const WorkerConfiguration& configuration, QObject* parent, Clock clock)
    : ModelServerBackend(configuration, parent, std::move(clock))
{
}

void WorkerLlamaCppServerModel::configureServerProcess(QProcess& process, quint16 port)
{
    const std::optional<QString>& server = m_configuration.llamaServerPath;
    if (!server || !isExecutableFile(*server))
        throw WorkerRuntimeError(
            WorkerRuntimeError::Kind::runtimeUnavailable, QStringLiteral("The llama.cpp runtime is not available."));
    process.setProgram(*server);
    process.setArguments({ QStringLiteral("-m"), m_configuration.modelPath, QStringLiteral("--alias"),
        m_configuration.serverModelID, QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
        QString::number(port), QStringLiteral("--ctx-size"), QString::number(m_configuration.maxContextTokens),
        QStringLiteral("--n-gpu-layers"), QStringLiteral("99") });
}

QJsonObject WorkerLlamaCppServerModel::chatBody(const ChatInput& input) const
{
    // The small LFM2 model repeats itself at greedy sampling; it gets settings of its own.
    const bool lfm2 = m_configuration.serverModelID == QLatin1String("zavovoz-lfm2-1-2b-instruct-gguf-q4-k-m");
    QJsonObject body {
        { QStringLiteral("model"), m_configuration.serverModelID },
        { QStringLiteral("messages"),
            QJsonArray {
                QJsonObject { { QStringLiteral("role"), QStringLiteral("system") },
                    { QStringLiteral("content"), input.systemPrompt } },
                QJsonObject { { QStringLiteral("role"), QStringLiteral("user") },
                    { QStringLiteral("content"), input.userPrompt } },
            } },
        { QStringLiteral("temperature"), lfm2 && input.temperature == 0.0 ? 0.1 : input.temperature },
        { QStringLiteral("max_tokens"), input.maxOutputTokens },
        { QStringLiteral("stream"), false },
    };
    if (lfm2) {
        body.insert(QStringLiteral("top_k"), 50);
        body.insert(QStringLiteral("repetition_penalty"), 1.05);
    }
    if (!input.stop.isEmpty())
        body.insert(QStringLiteral("stop"), QJsonArray::fromStringList(input.stop));
    return body;
}

QStringList WorkerLlamaCppServerModel::answerPath() const
{
    return { QStringLiteral("choices"), QStringLiteral("[0]"), QStringLiteral("message"), QStringLiteral("content") };
}

} // namespace zavovoz::worker
