#pragma once
// The two model servers the worker can run: the LiteRT-LM tool's OpenAI-style server and
// llama.cpp's llama-server.

#include "ModelServerBackend.h"

namespace zavovoz::worker {

class WorkerLiteRTServerModel final : public ModelServerBackend {
public:
    WorkerLiteRTServerModel(const WorkerConfiguration& configuration, QObject* parent = nullptr, Clock clock = {});

    // The directory of the server's model registry for a server model id.
    static QString registryDirectoryName(const QString& serverModelID);

private:
    WorkerRuntime runtime() const override { return WorkerRuntime::liteRTLM; }
    void prepareLaunch() override;
    void configureServerProcess(QProcess& process, quint16 port) override;
    QString readinessPath() const override { return QStringLiteral("/"); }
    bool isReady(int) const override { return true; }
    QString chatPath() const override { return QStringLiteral("/v1/responses"); }
    QJsonObject chatBody(const ChatInput& input) const override;
    QStringList answerPath() const override;
};

class WorkerLlamaCppServerModel final : public ModelServerBackend {
public:
    WorkerLlamaCppServerModel(const WorkerConfiguration& configuration, QObject* parent = nullptr, Clock clock = {});

private:
    WorkerRuntime runtime() const override { return WorkerRuntime::llamaCppServer; }
    void configureServerProcess(QProcess& process, quint16 port) override;
    QString readinessPath() const override { return QStringLiteral("/health"); }
    bool isReady(int status) const override { return status >= 200 && status <= 299; }
    QString chatPath() const override { return QStringLiteral("/v1/chat/completions"); }
    QJsonObject chatBody(const ChatInput& input) const override;
    QStringList answerPath() const override;
};

} // namespace zavovoz::worker
