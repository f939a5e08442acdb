#pragma once
// The save state of one cloud project as the start screen shows it: saving, saved, failed
// or needing a reopen (each with the message to show), or paused while offline. Two values
// are equal when their case is, and for the cases with a message, their messages too.
// A value; copy freely, any thread.

#include <QHashFunctions>
#include <QString>

namespace zavovoz {

class CloudProjectSaveStatus {
public:
    enum class Kind { saving, saved, failed, needsReopen, offlinePaused };

    // `saved`: containers of statuses need a default value.
    CloudProjectSaveStatus() = default;

    static CloudProjectSaveStatus saving() { return CloudProjectSaveStatus(Kind::saving, {}); }
    static CloudProjectSaveStatus saved() { return CloudProjectSaveStatus(Kind::saved, {}); }
    static CloudProjectSaveStatus failed(const QString& message)
    {
        return CloudProjectSaveStatus(Kind::failed, message);
    }
    static CloudProjectSaveStatus needsReopen(const QString& message)
    {
        return CloudProjectSaveStatus(Kind::needsReopen, message);
    }
    static CloudProjectSaveStatus offlinePaused() { return CloudProjectSaveStatus(Kind::offlinePaused, {}); }

    Kind kind() const { return m_kind; }
    // The failure or reopen message; empty for the other cases.
    const QString& message() const { return m_message; }

    friend bool operator==(const CloudProjectSaveStatus&, const CloudProjectSaveStatus&) = default;

private:
    CloudProjectSaveStatus(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Kind m_kind = Kind::saved;
    QString m_message; // empty unless failed or needsReopen
};

inline size_t qHash(const CloudProjectSaveStatus& status, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(status.kind()), status.message());
}

} // namespace zavovoz
