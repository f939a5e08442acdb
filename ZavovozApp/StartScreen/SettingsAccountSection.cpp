#include "StartScreen/SettingsAccountSection.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "StartScreen/SettingsBlocks.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"

#include <QHBoxLayout>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

QString firstCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : QString();
}

const QString signOutSymbol = QStringLiteral("rectangle.portrait.and.arrow.right");

} // namespace

SettingsAccountSection::SettingsAccountSection(SpreadsheetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settings-account-section"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    CloudIdentityModel& identity = store.cloudIdentity();
    for (auto signal :
        { &CloudIdentityModel::cloudAccountChanged, &CloudIdentityModel::cloudAccountLoadErrorMessageChanged,
            &CloudIdentityModel::hasLoadedInitialCloudDataChanged,
            &CloudIdentityModel::cloudInitializationUnavailableChanged })
        connect(&identity, signal, this, &SettingsAccountSection::refresh);
    // Whether a session exists decides between the signed-out card and the ones that offer
    // "Sign Out"; it changes on the identity client's own time.
    store.cloudSignIn().watchSession(this, [this] {
        if (state(m_store.editGate().cloudAccessPolicy()) != m_state)
            refresh();
    });
    refresh();
}

SettingsAccountSection::State SettingsAccountSection::state(const ZavovozCloudAccessPolicy& policy)
{
    if (!policy.account) {
        if (policy.isCheckingAccount())
            return State::checking;
        if (policy.isCloudUnreachable())
            return State::unreachable;
        if (policy.isAccountUnavailable())
            return State::unavailable;
        return State::signedOut;
    }
    return policy.account->hasFinishedCloudSetup() ? State::signedIn : State::setupIncomplete;
}

QString SettingsAccountSection::initials(const ZavovozCloudAccount& account)
{
    if (account.displayName && !account.displayName->isEmpty()) {
        const QStringList words = account.displayName->split(u' ', Qt::SkipEmptyParts);
        QString letters;
        for (qsizetype i = 0; i < words.size() && i < 2; ++i)
            letters += firstCharacter(words.at(i));
        if (!letters.isEmpty())
            return letters.toUpper();
    }
    if (account.userEmail.isEmpty())
        return QStringLiteral("?");
    return firstCharacter(account.userEmail).toUpper();
}

void SettingsAccountSection::clear()
{
    // The card may be rebuilt from one of its own buttons' clicks: the old widgets go later.
    LayoutClearing::clear(*m_layout);
}

QWidget* SettingsAccountSection::makeButton(const QString& objectName, SheetButtonVariant variant, SheetButtonRole role,
    const QString& title, const QString& symbol, std::function<void()> action)
{
    auto* button = new SheetButton(variant, title, this);
    button->setObjectName(objectName);
    button->setSymbol(symbol);
    button->setRole(role);
    connect(button, &SheetButton::clicked, this, std::move(action));
    return button;
}

void SettingsAccountSection::addButtonRow(const QList<QWidget*>& leading, QWidget* trailing, int spacing)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : leading) {
        widget->setParent(row);
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    }
    if (trailing) {
        layout->addSpacing(qMax(0, 12 - spacing));
        layout->addStretch(1);
        trailing->setParent(row);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    } else {
        layout->addStretch(1);
    }
    m_layout->addWidget(row);
}

void SettingsAccountSection::addIdentityRow(const ZavovozCloudAccount& account)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("settings-identity-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(SettingsBlocks::avatar(initials(account), row), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    const bool hasName = account.displayName && !account.displayName->isEmpty();
    if (hasName) {
        auto* name = new SheetLabel(*account.displayName, DesignTokens::bodyFont, DesignTokens::textPrimary, row);
        name->setObjectName(QStringLiteral("settings-identity-name"));
        texts->addWidget(name);
    }
    auto* email = new SheetLabel(account.userEmail, hasName ? DesignTokens::settingsFont : DesignTokens::bodyFont,
        hasName ? DesignTokens::textSecondary : DesignTokens::textPrimary, row);
    email->setObjectName(QStringLiteral("settings-identity-email"));
    email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(email);
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    m_layout->addWidget(row);
}

QWidget* SettingsAccountSection::makeSignOutButton()
{
    return makeButton(QStringLiteral("settings-sign-out-button"), SheetButtonVariant::outline,
        SheetButtonRole::destructive, QStringLiteral("Sign Out"), signOutSymbol,
        [this] { m_store.cloudAccount().signOutOfCloud(); });
}

void SettingsAccountSection::addCheckingRows()
{
    m_layout->addWidget(SettingsBlocks::inlineMessage(QStringLiteral("Checking account"),
        QStringLiteral("Zavovoz is loading your Cloud account and team status."), this));
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SheetProgressSpinner(row), 0, Qt::AlignVCenter);
    layout->addWidget(
        new SheetLabel(QStringLiteral("Loading..."), DesignTokens::settingsFont, DesignTokens::textSecondary, row), 0,
        Qt::AlignVCenter);
    layout->addStretch(1);
    m_layout->addWidget(row);
}

void SettingsAccountSection::addSignedInRows(const ZavovozCloudAccount& account)
{
    addIdentityRow(account);
    m_layout->addWidget(SettingsBlocks::cardDivider(this));
    auto* details = new QWidget(this);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(4);
    detailsLayout->addWidget(
        SettingsBlocks::detailRow(QStringLiteral("Team"), account.organizationName.value_or(QString()), details));
    detailsLayout->addWidget(SettingsBlocks::detailRow(
        QStringLiteral("Role"), account.isAdmin ? QStringLiteral("Admin") : QStringLiteral("Member"), details));
    m_layout->addWidget(details);
    m_layout->addWidget(SettingsBlocks::cardDivider(this));
    addButtonRow({ makeButton(QStringLiteral("settings-manage-profile-button"), SheetButtonVariant::outline,
                       SheetButtonRole::none, QStringLiteral("Manage Profile"), QStringLiteral("person.crop.circle"),
                       [this] {
                           m_store.cloudAccount().openCloudWebPage(QStringLiteral("/dashboard/profile"), {},
                               QStringLiteral("Opened Zavovoz Cloud profile"));
                       }),
                     makeButton(QStringLiteral("settings-manage-team-button"), SheetButtonVariant::outline,
                         SheetButtonRole::none, QStringLiteral("Manage Team"), QStringLiteral("person.2"),
                         [this] {
                             m_store.cloudAccount().openCloudWebPage(QStringLiteral("/dashboard/organization"), {},
                                 QStringLiteral("Opened Zavovoz Cloud organization"));
                         }) },
        makeSignOutButton(), 8);
}

void SettingsAccountSection::refresh()
{
    const ZavovozCloudAccessPolicy policy = m_store.editGate().cloudAccessPolicy();
    m_state = state(policy);
    clear();
    switch (m_state) {
    case State::checking:
        addCheckingRows();
        break;
    case State::unreachable:
        m_layout->addWidget(SettingsBlocks::inlineMessage(
            QStringLiteral("Zavovoz Cloud is unreachable"), policy.accountLoadErrorMessage.value_or(QString()), this));
        addButtonRow({ makeButton(QStringLiteral("settings-retry-account-button"), SheetButtonVariant::outline,
                         SheetButtonRole::none, QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"),
                         [this] { m_store.cloudAccount().refreshCloudAccount(); }) },
            makeSignOutButton(), 8);
        break;
    case State::unavailable:
        m_layout->addWidget(SettingsBlocks::inlineMessage(QStringLiteral("Cloud account unavailable"),
            QStringLiteral("Zavovoz could not load your Cloud account."), this));
        addButtonRow({ makeSignOutButton() }, nullptr, 8);
        break;
    case State::signedOut:
        m_layout->addWidget(SettingsBlocks::inlineMessage(QStringLiteral("You're not signed in"),
            QStringLiteral("Local projects work without an account. Sign in to share projects with coworkers and "
                           "keep them in Zavovoz Cloud."),
            this));
        addButtonRow({ makeButton(QStringLiteral("settings-sign-in-button"), SheetButtonVariant::primary,
                         SheetButtonRole::none, QStringLiteral("Sign In"), QStringLiteral("person.crop.circle"),
                         [this] {
                             m_store.cloudAccount().presentCloudAuth(
                                 ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
                         }) },
            nullptr, 8);
        break;
    case State::setupIncomplete:
        addIdentityRow(*policy.account);
        m_layout->addWidget(SettingsBlocks::cardDivider(this));
        m_layout->addWidget(SettingsBlocks::inlineMessage(QStringLiteral("Finish setting up your account"),
            QStringLiteral("Complete Cloud setup so Zavovoz can save and share your projects in Cloud."), this));
        addButtonRow({ makeButton(QStringLiteral("settings-finish-setup-button"), SheetButtonVariant::primary,
                         SheetButtonRole::none, QStringLiteral("Finish Setup"), QStringLiteral("checkmark.circle"),
                         [this] {
                             m_store.cloudAccount().presentCloudAuth(
                                 ZavovozCloudAuthPresentationMode::setup, std::nullopt);
                         }) },
            makeSignOutButton(), 8);
        break;
    case State::signedIn:
        addSignedInRows(*policy.account);
        break;
    }
}

} // namespace zavovoz
