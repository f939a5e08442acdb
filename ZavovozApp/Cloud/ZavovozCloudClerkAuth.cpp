/*
 * Manages the Clerk identity behind cloud access: it finds the publishable key, loads the identity
 * client on a background thread, hands out session tokens and makes sure a signed-in user has an
 * active team. configure() must come first; until it has found a key, most calls throw
 * notConnected or return false. Sign-in, ticket and team operations go through the one shared
 * client, and those that activate something reload it afterwards so that its session and user
 * reflect the change. Token requests run on a small thread pool of their own, so a slow one can be
 * abandoned at its deadline. Waits are tied to CloudCancellation, which the destructor uses to
 * stop the loader.
 */
#include "Cloud/ZavovozCloudClerkAuth.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "Support/PoolTask.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTimer>
#include <algorithm>

namespace zavovoz::cloud {

namespace {

// Returns the trimmed key, so stray whitespace changes neither the key nor its fingerprint. " abc
// " gives "abc", while "   " and "$(SOME_KEY)" give nothing and let the search go on to the next
// source.
std::optional<QString> acceptableKey(const QString& raw)
{
    const QString key = raw.trimmed();
    // An empty value, or a build-setting reference that was never expanded, is no key.
    if (key.isEmpty() || key.startsWith(QLatin1String("$(")))
        return std::nullopt;
    return key;
}

// An empty file name selects the application's default settings; a given one is read and written
// as an INI file. The result is held by pointer because QSettings cannot be copied or moved.
std::unique_ptr<QSettings> settingsAt(const QString& file)
{
    if (file.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Shapes a local decision like a refusal from the service, so callers handle both the same way.
// With status 403 and this code, isCloudAuthenticationError() does not take it for a lost sign-in.
ZavovozCloudClientError teamRequired(const QString& message)
{
    return ZavovozCloudClientError::server(QStringLiteral("organization_required"), message, 403);
}

// Reads zavovoz.projectInviteID from the metadata. toObject() on anything but an object gives an
// empty one, so missing or oddly shaped metadata ends in nullopt rather than an error.
std::optional<QString> metadataProjectInviteID(const QJsonValue& metadata)
{
    const QJsonValue zavovoz = metadata.toObject().value(QStringLiteral("zavovoz"));
    if (!zavovoz.isObject())
        return std::nullopt;
    const QJsonValue id = zavovoz.toObject().value(QStringLiteral("projectInviteID"));
    if (!id.isString())
        return std::nullopt;
    return id.toString().trimmed();
}

} // namespace

// Takes a snapshot of the environment; variables changed later are not seen through it.
ClerkProcessInfo ClerkProcessInfo::current()
{
    ClerkProcessInfo info;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        info.environment.insert(name, environment.value(name));
    return info;
}

// The clock is read from m_options, not from the parameter, which has been moved from by then.
// Members initialise in declaration order, so m_options has to be declared before m_clock.
ZavovozCloudClerkAuth::ZavovozCloudClerkAuth(Options options)
    : m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : std::make_shared<SystemCloudWaitClock>())
{
    // Limits how many token fetches run at once. An abandoned fetch keeps its thread until it
    // notices its cancellation, and a fetch queued behind it spends its own request's deadline
    // waiting.
    m_tokenFetches.setMaxThreadCount(4);
}

// The order matters: the loader may be retrying without end, so it is cancelled before it is
// joined. Both the loader and the token fetches use this object, so neither may outlive it.
ZavovozCloudClerkAuth::~ZavovozCloudClerkAuth()
{
    m_loaderCancellation->cancel();
    waitForBackgroundWork();
    m_tokenFetches.waitForDone();
}

// Joins the loader only, not the token fetches. Without a loader, as when no key was found, it
// returns at once.
void ZavovozCloudClerkAuth::waitForBackgroundWork()
{
    if (m_loader)
        m_loader->wait();
}

// Doubles from one second: 1, 2, 4, 8 and 16 seconds after failures one to five, then 30 seconds
// from the sixth on. The early return also keeps the shift from overflowing, and a count of zero
// or less gives one second.
int ZavovozCloudClerkAuth::loadRetryDelayMilliseconds(int failedLoads)
{
    if (failedLoads >= 6)
        return 30'000;
    return 1000 << std::max(0, failedLoads - 1);
}

// The bundle's values win over the environment, and within each source the earlier name wins. An
// entry that is not a string, or holds no usable key, is passed over and does not end the search.
std::optional<QString> ZavovozCloudClerkAuth::publishableKey(
    const ClerkProcessInfo& processInfo, const ClerkBundle& bundle)
{
    for (const char* name : { "ZavovozClerkPublishableKey", "ZavovozClerkProductionPublishableKey" }) {
        const QVariant value = bundle.information.value(QLatin1String(name));
        if (value.typeId() != QMetaType::QString)
            continue;
        if (std::optional<QString> key = acceptableKey(value.toString()))
            return key;
    }
    for (const char* name : { "ZAVOVOZ_CLERK_PRODUCTION_PUBLISHABLE_KEY", "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY" }) {
        const auto found = processInfo.environment.constFind(QLatin1String(name));
        if (found == processInfo.environment.constEnd())
            continue;
        if (std::optional<QString> key = acceptableKey(*found))
            return key;
    }
    return std::nullopt;
}

// A SHA-256 digest in hexadecimal, 64 characters, so the settings can tell whether the key changed
// without holding the key itself.
QString ZavovozCloudClerkAuth::instanceFingerprint(const QString& publishableKey)
{
    return QString::fromLatin1(QCryptographicHash::hash(publishableKey.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Stored items are filed under the bundle identifier. The first configuration and a later reset
// both come through here, so they address the same items.
ClerkClientOptions ZavovozCloudClerkAuth::clientOptions(const ClerkBundle& bundle) const
{
    ClerkClientOptions options;
    options.keychainService = bundle.identifier;
    return options;
}

void ZavovozCloudClerkAuth::configure(const ClerkProcessInfo& processInfo, const ClerkBundle& bundle)
{
    // The atomic exchange lets exactly one call through, even when several threads race. An
    // attempt that finds no key uses up the chance too, so a later call with a key does nothing.
    if (m_hasAttemptedConfiguration.exchange(true))
        return;
    const std::optional<QString> key = publishableKey(processInfo, bundle);
    if (!key)
        return;
    m_processInfo = processInfo;
    m_bundle = bundle;
    const QUrl baseURL
        = m_options.identityBaseURL.isEmpty() ? ClerkIdentityClient::configuredBaseURL() : m_options.identityBaseURL;
    std::shared_ptr<CredentialStore> credentials
        = m_options.credentials ? m_options.credentials : CredentialStore::shared(false);
    m_client = std::make_unique<ClerkIdentityClient>(baseURL, std::move(credentials));
    // Set after the client and its inputs are in place, so a thread that sees the flag finds them
    // ready, and before the loader starts, because the loader's reset step checks isConfigured().
    m_isConfigured.store(true);
    const ClerkClientOptions options = clientOptions(bundle);
    // The load and a reset for a changed instance run off the main thread; the client is
    // loaded once its first answer came.
    m_loader.reset(QThread::create([this, key = *key, options] {
        // Makes the loader's cancellation the current one on this thread, which is how the
        // destructor's cancel() reaches the waits below.
        const CloudCancellation::Scope scope(m_loaderCancellation);
        try {
            loadUntilReached(key, options);
        } catch (const CloudTaskCancelled&) {
            // A cancelled load skips the instance check and leaves the stored fingerprint alone,
            // so the comparison is still made at the next launch.
            return;
        }
        resetSessionIfInstanceChanged(key);
    }));
    m_loader->start();
}

// configure() is called once, with the key and options; the retries only call load(). The loop has
// no limit of its own and ends when a load succeeds or an exception, such as a cancellation,
// leaves it.
void ZavovozCloudClerkAuth::loadUntilReached(const QString& key, const ClerkClientOptions& options)
{
    if (m_client->configure(key, options))
        return;
    // An identity service that cannot be reached at start is tried again, waiting longer each
    // time, until it answers.
    for (int failed = 1;; ++failed) {
        m_clock->sleep(loadRetryDelayMilliseconds(failed));
        if (m_client->load())
            return;
    }
}

void ZavovozCloudClerkAuth::resetSessionIfInstanceChanged(const QString& publishableKey)
{
    const QString fingerprint = instanceFingerprint(publishableKey);
    const auto settings = settingsAt(m_options.settingsFile);
    const QString stored = settings->value(fingerprintSettingKey()).toString();
    // With no fingerprint stored there is no earlier instance to compare with, so the current one
    // is recorded and any existing session is kept.
    if (stored.isEmpty()) {
        settings->setValue(fingerprintSettingKey(), fingerprint);
        return;
    }
    if (stored == fingerprint)
        return;
    resetIdentityClient(m_processInfo, m_bundle);
    // Written only after the reset, so an interrupted reset runs again at the next launch.
    settings->setValue(fingerprintSettingKey(), fingerprint);
}

// Reconfigures the client with the current key. When there is no key, or reconfiguring fails, the
// stored items are cleared instead, so that a session of the old instance does not linger.
void ZavovozCloudClerkAuth::resetIdentityClient(const ClerkProcessInfo& processInfo, const ClerkBundle& bundle)
{
    if (!isConfigured())
        return;
    const std::optional<QString> key = publishableKey(processInfo, bundle);
    if (!key) {
        m_client->clearStoredItems();
        return;
    }
    try {
        m_client->reconfigure(*key, clientOptions(bundle));
    } catch (const std::exception&) {
        m_client->clearStoredItems();
    }
}

// Returns whether the client is loaded in the end, not why the wait stopped: a timeout and a
// cancellation both read as false. Without a timeout it waits until one or the other happens, and
// a timeout of 0 only checks the present state.
bool ZavovozCloudClerkAuth::waitUntilLoaded(std::optional<int> timeoutMilliseconds)
{
    if (!m_client)
        return false;
    const std::optional<qint64> deadline = timeoutMilliseconds
        ? std::optional<qint64>(m_clock->steadyMilliseconds() + *timeoutMilliseconds)
        : std::nullopt;
    const auto cancellation = CloudCancellation::current();
    while (!m_client->isLoaded() && !(cancellation && cancellation->isCancelled())
        && !(deadline && m_clock->steadyMilliseconds() >= *deadline)) {
        // A short event loop in place of a sleep keeps the calling thread handling its events, so
        // other code can run on it, and even re-enter this object, during the wait. The conditions
        // are checked again about every 100 ms.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_client->isLoaded();
}

QString ZavovozCloudClerkAuth::sessionToken(bool forceRefresh)
{
    if (!isConfigured())
        throw ZavovozCloudClientError::notConnected();
    // One deadline for the whole request, whatever it waits on: the fetch runs apart, and the
    // request ends at the deadline or when its caller is cancelled, dropping what comes later.
    const qint64 deadline = m_clock->steadyMilliseconds() + tokenTimeoutMilliseconds;
    const std::shared_ptr<CloudCancellation> caller = CloudCancellation::current();
    // Shared with the task because the fetch can outlive this call. The caller's own cancellation
    // belongs to the caller's thread, so the loop below passes it on through this one.
    const auto fetchCancellation = std::make_shared<CloudCancellation>();
    QFuture<std::optional<QString>> fetch
        = PoolTask::run(m_tokenFetches, [this, forceRefresh, fetchCancellation]() -> std::optional<QString> {
              const CloudCancellation::Scope scope(fetchCancellation);
              return fetchSessionToken(forceRefresh);
          });
    while (!fetch.isFinished()) {
        if (caller && caller->isCancelled()) {
            fetchCancellation->cancel();
            throw CloudTaskCancelled();
        }
        if (m_clock->steadyMilliseconds() >= deadline) {
            fetchCancellation->cancel();
            throw ZavovozCloudClientError::transport(
                QStringLiteral("Zavovoz Cloud sign-in took too long. Try again in a moment."));
        }
        QThread::msleep(10);
    }
    // QFuture::result() rethrows an exception stored in the future, so a failed fetch surfaces
    // here on the caller's thread. A fetch that succeeds with no token, or an empty one, means
    // nobody is signed in.
    const std::optional<QString> token = fetch.result();
    if (!token || token->isEmpty())
        throw ZavovozCloudClientError::notConnected();
    return *token;
}

// Runs on a pool thread. The waiting loop has no deadline of its own: sessionToken() cancels the
// fetch when time is up, and throwIfCancelled() then ends the loop.
std::optional<QString> ZavovozCloudClerkAuth::fetchSessionToken(bool forceRefresh)
{
    // A client still loading is waited for; one whose service cannot be reached says so, instead
    // of reading as signed out.
    while (!m_client->isLoaded()) {
        if (m_client->isUnreachable())
            throw ZavovozCloudClientError::transport(
                QStringLiteral("Zavovoz cannot reach Zavovoz Cloud. Check your connection and try again."));
        CloudCancellation::throwIfCancelled();
        QThread::msleep(10);
    }
    try {
        return m_client->sessionToken(forceRefresh, tokenExpirationBufferSeconds, tokenTimeoutMilliseconds);
    } catch (const ClerkAPIError& error) {
        // The client's own timeout becomes the same error and message as the deadline in
        // sessionToken(), so the user sees one outcome whichever fires first. Other identity
        // errors pass unchanged, and isCloudAuthenticationError() can still read their codes.
        if (error.code() == QLatin1String("timed_out"))
            throw ZavovozCloudClientError::transport(
                QStringLiteral("Zavovoz Cloud sign-in took too long. Try again in a moment."));
        throw;
    }
}

// Only an "active" session with a known user counts. A "pending" one, for instance where a team
// must still be chosen, reads as false here and is dealt with by finishOrganizationSetup().
bool ZavovozCloudClerkAuth::hasAuthenticatedSession() const
{
    if (!isConfigured())
        return false;
    const std::optional<ClerkSession> session = m_client->session();
    if (!session || session->status != QLatin1String("active"))
        return false;
    return m_client->user().has_value();
}

// Works without configure(), since it goes to the credential store directly and picks it by the
// same rule as configure().
void ZavovozCloudClerkAuth::removeLegacySessionKeychainItem()
{
    std::shared_ptr<CredentialStore> credentials
        = m_options.credentials ? m_options.credentials : CredentialStore::shared(false);
    credentials->remove(legacyCloudServiceName(), legacySessionAccount());
}

// Follows a change that has already been made, so a failed refresh must not make that change look
// failed. Cancellation still passes through, so the caller's work stops.
void ZavovozCloudClerkAuth::reloadIgnoringFailure()
{
    try {
        m_client->reload();
    } catch (const CloudTaskCancelled&) {
        throw;
    } catch (const std::exception&) {
    }
}

bool ZavovozCloudClerkAuth::hasChooseOrganizationTask(const std::optional<QStringList>& tasks)
{
    return tasks && tasks->contains(QStringLiteral("choose-organization"));
}

// True means a pending session needed a team and now has one; false means there was nothing to do.
// Failures along the way are thrown, not reported as false.
bool ZavovozCloudClerkAuth::finishOrganizationSetup()
{
    if (!isConfigured())
        return false;
    const std::optional<ClerkSession> session = m_client->session();
    if (!session || session->status != QLatin1String("pending") || !hasChooseOrganizationTask(session->tasks))
        return false;
    ensureActiveOrganization(PendingTeamInvitation::accept, TeamCreation::allowed);
    return true;
}

// Tries the least intrusive choice first: a pending invitation if allowed, the last active team,
// the first known team, a team looked up from the service, and only then a new one. Each success
// returns at once, so at most one team is activated.
void ZavovozCloudClerkAuth::ensureActiveOrganization(PendingTeamInvitation invitation, TeamCreation creation)
{
    if (!isConfigured() || !m_client->session() || !m_client->user())
        throw ZavovozCloudClientError::notConnected();
    if (invitation == PendingTeamInvitation::accept && acceptPendingOrganizationInvitation(std::nullopt))
        return;
    // Read again because the invitation step talks to the service and the session or user may be
    // different, or gone, by now.
    const std::optional<ClerkSession> session = m_client->session();
    const std::optional<ClerkUser> user = m_client->user();
    if (!session || !user)
        throw ZavovozCloudClientError::notConnected();
    if (session->lastActiveOrganizationID) {
        // The last active team is used only while the user is still a member. An identifier left
        // from a team they have left matches nothing, and the first membership is taken instead.
        for (const ClerkOrganizationMembership& membership : user->organizationMemberships) {
            if (membership.organizationID == *session->lastActiveOrganizationID) {
                setActiveOrganization(session->id, membership.organizationID);
                return;
            }
        }
    }
    if (!user->organizationMemberships.isEmpty()) {
        setActiveOrganization(session->id, user->organizationMemberships.first().organizationID);
        return;
    }
    // The user's local membership list can be empty although the service knows of one, so the
    // service is asked before a new team is considered. A single entry is enough.
    const QList<ClerkOrganizationMembership> fetched = m_client->userOrganizationMemberships(0, 1);
    if (!fetched.isEmpty()) {
        setActiveOrganization(session->id, fetched.first().organizationID);
        return;
    }
    // Checked only after every existing team has been ruled out, so refusing creation does not
    // stop a user who already has a team.
    if (creation == TeamCreation::refused)
        throw teamRequired(QStringLiteral("Zavovoz could not join the invited team."));
    if (!user->createOrganizationEnabled)
        throw teamRequired(QStringLiteral("Choose or create a team before finishing Cloud setup."));
    const QString created = m_client->createOrganization(defaultTeamName());
    setActiveOrganization(session->id, created);
}

// Without an identifier, or with a blank one, the first pending invitation is taken. Otherwise the
// metadata must match, ignoring case and surrounding spaces: " AB12 " finds "ab12". Returns false
// when nothing fits, which lets ensureActiveOrganization() move on to existing teams.
bool ZavovozCloudClerkAuth::acceptPendingOrganizationInvitation(const std::optional<QString>& projectInviteID)
{
    if (!isConfigured() || !m_client->session() || !m_client->user())
        return false;
    const QList<ClerkOrganizationInvitation> invitations
        = m_client->userOrganizationInvitations(0, 10, QStringLiteral("pending"));
    const QString wanted = projectInviteID ? projectInviteID->trimmed() : QString();
    // Points into the invitations list, which must stay alive and unchanged until the acceptance
    // below has used it.
    const ClerkOrganizationInvitation* chosen = nullptr;
    for (const ClerkOrganizationInvitation& invitation : invitations) {
        if (wanted.isEmpty()) {
            chosen = &invitation;
            break;
        }
        const std::optional<QString> id = metadataProjectInviteID(invitation.publicMetadata);
        if (id && id->compare(wanted, Qt::CaseInsensitive) == 0) {
            chosen = &invitation;
            break;
        }
    }
    if (!chosen)
        return false;
    const QString organizationID = m_client->acceptOrganizationInvitation(*chosen);
    // Fetched after the acceptance, so the activation uses the session as it is now. If it has
    // gone, the error is thrown although the invitation has already been accepted.
    const std::optional<ClerkSession> session = m_client->session();
    if (!session)
        throw ZavovozCloudClientError::notConnected();
    m_client->setActive(session->id, organizationID);
    reloadIgnoringFailure();
    return true;
}

void ZavovozCloudClerkAuth::setActiveOrganization(const QString& sessionID, const QString& organizationID)
{
    m_client->setActive(sessionID, organizationID);
    reloadIgnoringFailure();
}

void ZavovozCloudClerkAuth::activateOrganization(const QString& id)
{
    // The configured check comes first because the client pointer is null until configuration
    // succeeds.
    const std::optional<ClerkSession> session = isConfigured() ? m_client->session() : std::nullopt;
    if (!session)
        throw ZavovozCloudClientError::notConnected();
    setActiveOrganization(session->id, id);
}

// Prefers the user's names, skipping blank ones: first name "Ana" with an empty last name gives
// "Ana's Team". Next comes the part of the email address before the "@", from the primary address
// or else the first listed. With no user, no address or nothing left after splitting, the fixed
// name is used.
QString ZavovozCloudClerkAuth::defaultTeamName() const
{
    const QString fallback = QStringLiteral("Zavovoz Team");
    const std::optional<ClerkUser> user = m_client ? m_client->user() : std::nullopt;
    if (!user)
        return fallback;
    QStringList names;
    for (const std::optional<QString>& name : { user->firstName, user->lastName }) {
        if (name && !name->trimmed().isEmpty())
            names.append(name->trimmed());
    }
    if (!names.isEmpty())
        return names.join(QLatin1Char(' ')) + QStringLiteral("'s Team");
    std::optional<QString> address;
    for (const ClerkEmailAddress& email : user->emailAddresses) {
        if (user->primaryEmailAddressID && email.id == *user->primaryEmailAddressID)
            address = email.emailAddress;
    }
    if (!address && !user->emailAddresses.isEmpty())
        address = user->emailAddresses.first().emailAddress;
    if (!address)
        return fallback;
    const QStringList pieces = address->trimmed().split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? fallback : pieces.first() + QStringLiteral("'s Team");
}

// A recognised status picks one path, and its failure goes to the caller. With a missing or
// unknown status, sign-in is tried first and sign-up follows only if sign-in throws; a plain false
// from sign-in is returned as it is.
bool ZavovozCloudClerkAuth::completeInvitationTicket(
    const std::optional<QString>& ticket, const std::optional<QString>& ticketStatus)
{
    if (!isConfigured() || !ticket)
        return false;
    const QString trimmed = ticket->trimmed();
    if (trimmed.isEmpty())
        return false;
    if (ticketStatus) {
        const QString status = ticketStatus->trimmed().toLower();
        if (status == QLatin1String("sign_in"))
            return signIn(trimmed);
        if (status == QLatin1String("sign_up"))
            return signUp(trimmed);
    }
    try {
        return signIn(trimmed);
    } catch (const CloudTaskCancelled&) {
        // Caught ahead of the general handler so that cancelled work does not go on to attempt a
        // sign-up.
        throw;
    } catch (const std::exception&) {
        return signUp(trimmed);
    }
}

bool ZavovozCloudClerkAuth::signIn(const QString& ticket)
{
    return activateCreatedSession(m_client->signInWithTicket(ticket));
}

bool ZavovozCloudClerkAuth::signUp(const QString& ticket)
{
    return activateCreatedSession(m_client->signUpWithTicket(ticket));
}

// Shared last step of both ticket paths. Without a session identifier nothing is activated and the
// result is false. No team is selected here, so true means signed in, not that a team is active.
bool ZavovozCloudClerkAuth::activateCreatedSession(const std::optional<QString>& sessionID)
{
    if (!sessionID || sessionID->isEmpty())
        return false;
    m_client->setActive(*sessionID, std::nullopt);
    reloadIgnoringFailure();
    return true;
}

void ZavovozCloudClerkAuth::signOut()
{
    if (!isConfigured())
        return;
    m_client->signOut();
    // A user still present after signing out means the local state was not emptied, so the client
    // is reset as it is for a changed instance.
    if (!m_client->user())
        return;
    resetIdentityClient(m_processInfo, m_bundle);
}

// Tells a lost or missing sign-in from other failures. A server error with status 401 and a
// notConnected error are true; the 403 from teamRequired() and a transport error are false, so
// being offline does not read as being signed out.
bool isCloudAuthenticationError(const std::exception& error)
{
    if (const auto* cloud = dynamic_cast<const ZavovozCloudClientError*>(&error)) {
        switch (cloud->kind()) {
        case ZavovozCloudClientError::Kind::server:
            return cloud->statusCode() == 401 || cloud->code() == QLatin1String("auth_required")
                || cloud->code() == QLatin1String("unauthorized");
        case ZavovozCloudClientError::Kind::notConnected:
            return true;
        default:
            return false;
        }
    }
    if (const auto* identity = dynamic_cast<const ClerkAPIError*>(&error)) {
        // Built once, on first use. Identity errors are judged by code alone, and a session or
        // resource that no longer exists counts as a lost sign-in too.
        static const QStringList codes { QStringLiteral("authentication_invalid"), QStringLiteral("not_authenticated"),
            QStringLiteral("resource_not_found"), QStringLiteral("session_not_found"),
            QStringLiteral("session_token_invalid"), QStringLiteral("token_invalid"), QStringLiteral("unauthorized") };
        return codes.contains(identity->code());
    }
    return false;
}

} // namespace zavovoz::cloud
