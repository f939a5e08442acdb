#pragma once
// A developer backend for LiteRT-LM models: each request runs the LiteRT-LM command-line tool
// once and reads the answer from its standard output. One request at a time per instance;
// a cancelled caller's run goes on to its end and its answer is dropped.

#include "AI/LocalAIModel.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <utility>

namespace zavovoz {

class LiteRTCLIModel final : public LocalAIModel {
public:
    // The runtime inside the application: the resources' runtime script through /bin/sh, else
    // an executable "litert-lm" in the helpers folder.
    static std::optional<std::pair<QString, QStringList>> localRuntimeCommand();
    static const QString& developerUVXURL();

    LiteRTCLIModel(QString modelPath, QString modelID);

    const QString& executableURL() const { return m_executableURL; }
    const QStringList& prefixArguments() const { return m_prefixArguments; }
    const QString& modelPath() const { return m_modelPath; }
    const QString& modelID() const { return m_modelID; }

    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override;
    // The tool's standard output; throws ProcessLaunchError, LocalAIError or GenerationCancelled.
    // Its output is read as it comes, at most answerLimitBytes of each pipe, within
    // answerDeadline; a cancel is seen within cancelCheckMilliseconds and ends the tool.
    QString runCommand(const QString& prompt, const CancellationToken& cancellation) const;
    static constexpr qint64 answerLimitBytes = 16 * 1024 * 1024;
    static constexpr int answerDeadlineMilliseconds = 120'000;
    static constexpr int cancelCheckMilliseconds = 50;
    static QString cleanOutput(const QString& output);

private:
    QString m_executableURL;
    QStringList m_prefixArguments;
    QString m_modelPath;
    QString m_modelID;
    std::mutex m_serial;
};

// The runtime linked into the application, which this build has none of: every request fails.
class LiteRTGemmaModel final : public LocalAIModel {
public:
    LiteRTGemmaModel(QString modelPath, QString cacheDir, QString modelID);
    const QString& modelPath() const { return m_modelPath; }
    const QString& cacheDir() const { return m_cacheDir; }
    const QString& modelID() const { return m_modelID; }
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override;

private:
    QString m_modelPath;
    QString m_cacheDir;
    QString m_modelID;
};

} // namespace zavovoz
