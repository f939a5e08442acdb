#include "Support/SecretServiceCredentialStore.h"

// glib names a struct member "signals", which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QByteArray>

namespace zavovoz {

namespace {

const SecretSchema* secretCredentialSchema()
{
    static const SecretSchema schema = { "app.zavovoz.Credential", SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &schema;
}

CredentialReadResult::Status secretErrorStatus(const GError* error)
{
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return CredentialReadResult::Status::cancelled;
    if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED))
        return CredentialReadResult::Status::denied;
    return CredentialReadResult::Status::unavailable;
}

} // namespace

CredentialReadResult SecretServiceCredentialStore::read(const QString& service, const QString& account)
{
    const QByteArray serviceBytes = service.toUtf8();
    const QByteArray accountBytes = account.toUtf8();
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(secretCredentialSchema(), nullptr, &error, "service",
        serviceBytes.constData(), "account", accountBytes.constData(), nullptr);
    if (error) {
        const CredentialReadResult::Status status = secretErrorStatus(error);
        g_error_free(error);
        return CredentialReadResult::of(status);
    }
    if (!secret)
        return CredentialReadResult::of(CredentialReadResult::Status::notFound);
    // Secrets are kept as UTF-8 text; anything else reads as nothing.
    const bool valid = g_utf8_validate(secret, -1, nullptr);
    CredentialReadResult result = valid
        ? CredentialReadResult { CredentialReadResult::Status::found, QString::fromUtf8(secret) }
        : CredentialReadResult::of(CredentialReadResult::Status::notFound);
    secret_password_free(secret);
    return result;
}

void SecretServiceCredentialStore::write(const QString& service, const QString& account, const QString& value)
{
    const QByteArray serviceBytes = service.toUtf8();
    const QByteArray accountBytes = account.toUtf8();
    const QByteArray valueBytes = value.toUtf8();
    const QByteArray label = QByteArrayLiteral("Zavovoz ") + serviceBytes + ' ' + accountBytes;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(secretCredentialSchema(), SECRET_COLLECTION_DEFAULT,
        label.constData(), valueBytes.constData(), nullptr, &error, "service", serviceBytes.constData(), "account",
        accountBytes.constData(), nullptr);
    if (stored && !error)
        return;
    const CredentialReadResult::Status status
        = error ? secretErrorStatus(error) : CredentialReadResult::Status::unavailable;
    const QString message = error ? QString::fromUtf8(error->message) : QString();
    if (error)
        g_error_free(error);
    switch (status) {
    case CredentialReadResult::Status::cancelled:
        throw CredentialStoreError(
            CredentialStoreError::Kind::cancelled, QStringLiteral("Saving the credential was cancelled."));
    case CredentialReadResult::Status::denied:
        throw CredentialStoreError(
            CredentialStoreError::Kind::denied, QStringLiteral("The secret store refused to save the credential."));
    case CredentialReadResult::Status::unavailable:
        throw CredentialStoreError::unavailable();
    case CredentialReadResult::Status::found:
    case CredentialReadResult::Status::notFound:
        break;
    }
    throw CredentialStoreError(CredentialStoreError::Kind::failed,
        QStringLiteral("The secret store could not save the credential: ") + message);
}

void SecretServiceCredentialStore::remove(const QString& service, const QString& account)
{
    const QByteArray serviceBytes = service.toUtf8();
    const QByteArray accountBytes = account.toUtf8();
    GError* error = nullptr;
    secret_password_clear_sync(secretCredentialSchema(), nullptr, &error, "service", serviceBytes.constData(),
        "account", accountBytes.constData(), nullptr);
    if (error)
        g_error_free(error);
}

} // namespace zavovoz
