#pragma once
// The worker's command line: the model, the runtime and the paths the application passes.

#include "WorkerProtocol.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace zavovoz::worker {

class WorkerStartupError : public std::exception {
public:
    enum class Kind { missingArgument, invalidArgument };
    WorkerStartupError(Kind kind, QString option);
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_option;
    QByteArray m_what;
};

struct WorkerConfiguration {
    WorkerRuntime runtime = WorkerRuntime::liteRTLM;
    QString modelPath;
    QString publicModelID;
    QString serverModelID;
    qint64 maxContextTokens = 8192;
    QString runtimeHomePath;
    std::optional<QString> runtimeScriptPath;
    std::optional<QString> llamaServerPath;

    // The whole argument vector, program path first. Throws WorkerStartupError.
    static WorkerConfiguration parse(const QStringList& arguments);
};

} // namespace zavovoz::worker
