#include "WorkerConfiguration.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <limits>
#include <unistd.h>

namespace zavovoz::worker {

WorkerStartupError::WorkerStartupError(Kind kind, QString option)
    : m_kind(kind)
    , m_option(std::move(option))
    , m_what(errorDescription().toUtf8())
{
}

QString WorkerStartupError::errorDescription() const
{
    return (m_kind == Kind::missingArgument ? QStringLiteral("Missing required argument: ")
                                            : QStringLiteral("Invalid value for argument: "))
        + m_option;
}

namespace {

// An optional single sign, then one or more ASCII digits and nothing else, within range.
std::optional<qint64> parseDecimal(const QString& text)
{
    qsizetype index = 0;
    bool negative = false;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-')) {
        negative = text[index] == u'-';
        ++index;
    }
    if (index == text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the minimum too.
    qint64 value = 0;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace

WorkerConfiguration WorkerConfiguration::parse(const QStringList& arguments)
{
    using Kind = WorkerStartupError::Kind;
    const QString modelPathOption = QStringLiteral("--model-path");
    if (arguments.size() < 2)
        throw WorkerStartupError(Kind::missingArgument, modelPathOption);

    static const std::array<QString, 8> options = { QStringLiteral("--runtime"), modelPathOption,
        QStringLiteral("--public-model-id"), QStringLiteral("--server-model-id"),
        QStringLiteral("--max-context-tokens"), QStringLiteral("--runtime-home"), QStringLiteral("--runtime-script"),
        QStringLiteral("--llama-server-path") };

    WorkerConfiguration configuration;
    std::optional<QString> modelPath;
    std::optional<QString> publicModelID;
    std::optional<QString> serverModelID;
    std::optional<QString> runtimeHome;
    qsizetype index = 1;
    while (index < arguments.size()) {
        const QString& argument = arguments[index];
        const auto option = std::find(options.begin(), options.end(), argument);
        if (option == options.end()) {
            ++index;
            continue;
        }
        if (index + 1 >= arguments.size())
            throw WorkerStartupError(Kind::missingArgument, argument);
        const QString& value = arguments[index + 1];
        switch (option - options.begin()) {
        case 0:
            if (value == QLatin1String("liteRTLM"))
                configuration.runtime = WorkerRuntime::liteRTLM;
            else if (value == QLatin1String("llamaCppServer"))
                configuration.runtime = WorkerRuntime::llamaCppServer;
            else
                throw WorkerStartupError(Kind::invalidArgument, argument);
            break;
        case 1:
            modelPath = value;
            break;
        case 2:
            publicModelID = value;
            break;
        case 3:
            serverModelID = value;
            break;
        case 4: {
            const std::optional<qint64> tokens = parseDecimal(value);
            if (!tokens || *tokens <= 0)
                throw WorkerStartupError(Kind::invalidArgument, argument);
            configuration.maxContextTokens = *tokens;
            break;
        }
        case 5:
            runtimeHome = value;
            break;
        case 6:
            configuration.runtimeScriptPath = value;
            break;
        case 7:
            configuration.llamaServerPath = value;
            break;
        }
        index += 2;
    }
    if (!modelPath)
        throw WorkerStartupError(Kind::missingArgument, modelPathOption);
    configuration.modelPath = *modelPath;
    configuration.publicModelID = publicModelID.value_or(QStringLiteral("litert-community/gemma-4-E2B-it-litert-lm"));
    configuration.serverModelID = serverModelID.value_or(QStringLiteral("zavovoz/gemma-4-e2b-it-litert-lm"));
    // The temporary folder here is shared by every user, so the folder's name carries the user's.
    configuration.runtimeHomePath = runtimeHome.value_or(
        QDir(QDir::tempPath()).filePath(QStringLiteral("ZavovozLocalAIWorker-") + QString::number(::getuid())));
    return configuration;
}

} // namespace zavovoz::worker
