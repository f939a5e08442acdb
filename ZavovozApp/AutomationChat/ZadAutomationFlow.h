#pragma once
// One conversation with the hosted assistant about automations for the project open in a
// window. The first message carries a digest of the project and opens a service session;
// later messages post into it. Each turn waits for the assistant's run and adds its text and,
// when it drafted one, a proposal: the drafted automation already in the project's own
// identifiers. Applying a proposal adds it to the project, switched off, through the store.
// One piece of work at a time: a send or apply is refused while one runs, and the phase turns
// busy in the very call that starts the work. Starting a new conversation cancels the running
// work, and nothing of that work reaches the new conversation.
// Requests run on the pool through the window's cloud client; everything else on the main
// thread. Owned by the view that presents the chat; the stores handed in outlive its work.

#include "Assistant/ZadDigestMaps.h"
#include "Model/Automation/Automation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

namespace cloud {
class CloudCancellation;
class ZavovozCloudClient;
} // namespace cloud

class SpreadsheetStore;

struct ZadAutomationProposal {
    QUuid artifactID;
    Automation automation;
    QString name;
    QString explanation;
    QString triggerSummary;
    QStringList actionSummaries;
    QStringList assumptions;
    QStringList warnings;
};

struct ZadChatMessage {
    enum class Role { user, assistant };

    QUuid id = QUuid::createUuid();
    std::optional<Role> role; // none on a proposal
    QString text; // empty on a proposal
    std::optional<ZadAutomationProposal> proposal;

    static ZadChatMessage user(const QString& text) { return { QUuid::createUuid(), Role::user, text, {} }; }
    static ZadChatMessage assistant(const QString& text) { return { QUuid::createUuid(), Role::assistant, text, {} }; }
    static ZadChatMessage proposing(const ZadAutomationProposal& proposal)
    {
        return { QUuid::createUuid(), std::nullopt, QString(), proposal };
    }
};

class ZadAutomationPhase {
public:
    enum class Kind { failed, idle, starting, awaitingReply, applying };

    ZadAutomationPhase() = default;
    static ZadAutomationPhase failed(const QString& message) { return ZadAutomationPhase(Kind::failed, message); }
    static ZadAutomationPhase of(Kind kind) { return ZadAutomationPhase(kind, QString()); }

    Kind kind() const { return m_kind; }
    // The failure's sentence; empty unless failed.
    const QString& message() const { return m_message; }
    bool isBusy() const
    {
        return m_kind == Kind::starting || m_kind == Kind::awaitingReply || m_kind == Kind::applying;
    }

    friend bool operator==(const ZadAutomationPhase&, const ZadAutomationPhase&) = default;

private:
    ZadAutomationPhase(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }
    Kind m_kind = Kind::idle;
    QString m_message;
};

class ZadAutomationFlow : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The client of the hosted service; none: the store's cloud bridge's own (without one,
        // every request fails as not connected).
        std::shared_ptr<const cloud::ZavovozCloudClient> client;
    };

    explicit ZadAutomationFlow(Services services = {}, QObject* parent = nullptr);
    ~ZadAutomationFlow() override;

    static QString loadFailureText()
    {
        return QStringLiteral("I drafted an automation but couldn't load it. Try asking again.");
    }
    static QString refusedApplyText()
    {
        return QStringLiteral("Zavovoz could not add this automation. Check that editing is allowed and try again.");
    }
    static QString fallbackFailureText() { return QStringLiteral("Zad couldn't respond. Try again."); }
    static QString appliedText(const QString& name);

    const QList<ZadChatMessage>& messages() const { return m_messages; }
    const ZadAutomationPhase& phase() const { return m_phase; }
    const std::optional<QUuid>& sessionID() const { return m_sessionID; }
    const std::optional<ZadDigestMaps>& maps() const { return m_maps; }
    bool hasConversation() const { return m_sessionID.has_value() || !m_messages.isEmpty(); }
    // True while a turn's or an apply's work is still out.
    bool hasTask() const { return m_cancellation != nullptr; }

    // The text trimmed is the user's message about the project of `store`. Nothing for a blank
    // text or while busy. Returns at once.
    void send(const QString& text, SpreadsheetStore& store);
    // Adds the proposal's automation to the open project of `store`; `onApplied` runs last,
    // only when it was added. Nothing while busy. Returns at once (the add itself is at once).
    void apply(const ZadAutomationProposal& proposal, SpreadsheetStore& store, std::function<void()> onApplied = {});
    // Forgets the conversation and cancels its work; any time, also while busy.
    void startNewConversation();

    // The failure's own sentence, else the fallback.
    static QString failureMessage(const std::exception_ptr& failure);

signals:
    void messagesChanged();
    void phaseChanged();
    void sessionIDChanged();
    // The automation a proposal became, just added to the project.
    void automationAdded(const QUuid& automationID);

private:
    struct TurnAnswer;

    std::shared_ptr<const cloud::ZavovozCloudClient> clientFor(SpreadsheetStore& store) const;
    // A new piece of work: its number, which its steps compare before they touch the flow.
    quint64 startTask();
    void endTask();
    bool isCurrent(quint64 task) const { return task == m_task && m_cancellation; }
    void beginTurn(quint64 task, const QString& text, SpreadsheetStore& store);
    void runTurn(quint64 task, std::shared_ptr<const cloud::ZavovozCloudClient> client);
    void handleTurnAnswer(const TurnAnswer& answer);
    void failTurn(quint64 task, const std::exception_ptr& failure);
    void finishApply(quint64 task, const ZadAutomationProposal& proposal, const std::function<void()>& onApplied);
    void setPhase(const ZadAutomationPhase& phase);
    void setSessionID(const std::optional<QUuid>& sessionID);
    void append(const ZadChatMessage& message);

    Services m_services;
    QList<ZadChatMessage> m_messages;
    ZadAutomationPhase m_phase;
    std::optional<QUuid> m_sessionID;
    std::optional<ZadDigestMaps> m_maps;
    quint64 m_task = 0;
    std::shared_ptr<cloud::CloudCancellation> m_cancellation;
};

} // namespace zavovoz
