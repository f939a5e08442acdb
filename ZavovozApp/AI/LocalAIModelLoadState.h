#pragma once
// Where the local model stands: loading, resident and idle, answering, being unloaded, failed
// while not resident, or not resident at all. A value; equal when case and payload are.

#include <QString>

#include <optional>

namespace zavovoz {

class LocalAIModelLoadState {
public:
    enum class Kind { loading, loaded, busy, unloading, failed, unloaded };

    static LocalAIModelLoadState loading(const QString& modelID) { return { Kind::loading, modelID, {} }; }
    static LocalAIModelLoadState loaded(const QString& modelID) { return { Kind::loaded, modelID, {} }; }
    static LocalAIModelLoadState busy(const QString& modelID) { return { Kind::busy, modelID, {} }; }
    static LocalAIModelLoadState unloading(const std::optional<QString>& modelID)
    {
        return { Kind::unloading, modelID, {} };
    }
    static LocalAIModelLoadState failed(const std::optional<QString>& modelID, const QString& message)
    {
        return { Kind::failed, modelID, message };
    }
    static LocalAIModelLoadState unloaded() { return { Kind::unloaded, std::nullopt, {} }; }

    Kind kind() const { return m_kind; }
    const std::optional<QString>& modelID() const { return m_modelID; }
    // The failure text of `failed`; empty otherwise.
    const QString& message() const { return m_message; }

    bool operator==(const LocalAIModelLoadState&) const = default;

private:
    LocalAIModelLoadState(Kind kind, std::optional<QString> modelID, QString message)
        : m_kind(kind)
        , m_modelID(std::move(modelID))
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    std::optional<QString> m_modelID;
    QString m_message;
};

} // namespace zavovoz
