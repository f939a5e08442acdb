#include "AI/LiteRTCLIModel.h"

#include "AI/LocalAIError.h"
#include "AI/LocalAIPlatform.h"
#include "AI/PlatformErrors.h"
#include "Support/TextServices.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

namespace zavovoz {

namespace {

bool isLineBreak(char16_t code)
{
    return code == u'\n' || code == u'\v' || code == u'\f' || code == u'\r' || code == 0x85 || code == 0x2028
        || code == 0x2029;
}

QString utf8OrEmpty(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

std::optional<std::pair<QString, QStringList>> LiteRTCLIModel::localRuntimeCommand()
{
    if (const std::optional<QString> resources = LocalAIPlatform::resourcesFolder()) {
        const QString script = QDir(*resources).filePath(QStringLiteral("LocalAIRuntime/litert-lm.sh"));
        if (QFileInfo::exists(script))
            return std::pair { QStringLiteral("/bin/sh"), QStringList { script } };
    }
    const QString helper = QDir(LocalAIPlatform::helpersFolder()).filePath(QStringLiteral("litert-lm"));
    if (LocalAIPlatform::isExecutableFile(helper))
        return std::pair { helper, QStringList {} };
    return std::nullopt;
}

const QString& LiteRTCLIModel::developerUVXURL()
{
    static const QString path = QStringLiteral("/opt/homebrew/bin/uvx");
    return path;
}

LiteRTCLIModel::LiteRTCLIModel(QString modelPath, QString modelID)
    : m_modelPath(std::move(modelPath))
    , m_modelID(std::move(modelID))
{
    if (auto command = localRuntimeCommand()) {
        m_executableURL = command->first;
        m_prefixArguments = command->second;
    } else {
        m_executableURL = developerUVXURL();
        m_prefixArguments = QStringList { QStringLiteral("litert-lm") };
    }
}

LocalAIResponse LiteRTCLIModel::generate(const LocalAIRequest& request, const CancellationToken& cancellation)
{
    const std::lock_guard serial(m_serial);
    if (!LocalAIPlatform::isExecutableFile(m_executableURL))
        throw LocalAIError::runtimeFailed(QStringLiteral("The LiteRT-LM command line tool is not available."));
    if (!QFileInfo::exists(m_modelPath))
        throw LocalAIError(LocalAIError::Case::modelNotInstalled);
    cancellation.throwIfCancelled();
    QElapsedTimer elapsed;
    elapsed.start();
    const QString raw = runCommand(request.systemPrompt + QStringLiteral("\n\n") + request.userPrompt, cancellation);
    cancellation.throwIfCancelled();
    return { cleanOutput(raw), LocalAIRuntime::liteRTLM, m_modelID, elapsed.elapsed() };
}

QString LiteRTCLIModel::runCommand(const QString& prompt, const CancellationToken& cancellation) const
{
    QProcess process;
    process.setProgram(m_executableURL);
    process.setArguments(m_prefixArguments
        + QStringList { QStringLiteral("run"), m_modelPath, QStringLiteral("--backend=gpu"),
            QStringLiteral("--prompt=") + prompt });
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1))
        throw ProcessLaunchError(m_executableURL, process.errorString());
    // The tool is a peer like any model server: what it says is bounded in size and time, and a
    // cancel or a quit does not wait for it. Each wait returns after one pipe's worth, so no more
    // than the limit and a pipe is ever held.
    const auto end = [&process] {
        process.kill();
        process.waitForFinished(-1);
    };
    const QDeadlineTimer deadline(answerDeadlineMilliseconds);
    QByteArray output;
    QByteArray error;
    for (;;) {
        process.waitForReadyRead(cancelCheckMilliseconds);
        output += process.readAllStandardOutput();
        error += process.readAllStandardError();
        if (output.size() > answerLimitBytes || error.size() > answerLimitBytes) {
            end();
            throw LocalAIError::runtimeFailed(QString::fromLatin1(LocalAIMessages::unreadableResult));
        }
        if (process.state() == QProcess::NotRunning) {
            output += process.readAllStandardOutput();
            error += process.readAllStandardError();
            break;
        }
        if (cancellation.isCancelled()) {
            end();
            throw GenerationCancelled();
        }
        if (deadline.hasExpired()) {
            end();
            throw LocalAIError(LocalAIError::Case::timeout);
        }
    }
    const QString text = utf8OrEmpty(output);
    const QString failure = utf8OrEmpty(error);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return text;
    if (TextServices::isBlank(failure))
        throw LocalAIError::runtimeFailed(QStringLiteral("Local AI could not run."));
    throw LocalAIError::runtimeFailed(failure);
}

QString LiteRTCLIModel::cleanOutput(const QString& output)
{
    QStringList kept;
    qsizetype start = 0;
    const qsizetype size = output.size();
    for (qsizetype index = 0; index <= size; ++index) {
        if (index < size && !isLineBreak(output.at(index).unicode()))
            continue;
        const QString line = output.mid(start, index - start);
        // A carriage return and the line feed after it are one break.
        if (index < size && output.at(index) == u'\r' && index + 1 < size && output.at(index + 1) == u'\n')
            ++index;
        start = index + 1;
        const QStringView trimmed = TextServices::trimmedView(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u"INFO:") || trimmed.startsWith(u"Downloading")
            || trimmed.startsWith(u"Loaded"))
            continue;
        kept.append(line);
    }
    return TextServices::trimmed(kept.join(u'\n'));
}

LiteRTGemmaModel::LiteRTGemmaModel(QString modelPath, QString cacheDir, QString modelID)
    : m_modelPath(std::move(modelPath))
    , m_cacheDir(std::move(cacheDir))
    , m_modelID(std::move(modelID))
{
}

LocalAIResponse LiteRTGemmaModel::generate(const LocalAIRequest&, const CancellationToken&)
{
    throw LocalAIError::runtimeFailed(QStringLiteral("Local AI runtime is not linked in this build."));
}

} // namespace zavovoz
