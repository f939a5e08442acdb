#include "StartScreen/CloudProjectShareView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Support/TextServices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

SheetLabel* wrappedLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent)
{
    auto* label = new SheetLabel(text, font, color, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

constexpr FontToken fieldLabelFont = DesignTokens::captionMediumFont;
constexpr FontToken footnoteFont = DesignTokens::settingsFont;

} // namespace

CloudProjectShareView::CloudProjectShareView(
    SpreadsheetStore& store, std::function<void()> dismissAction, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_dismissAction(std::move(dismissAction))
{
    setObjectName(QStringLiteral("cloud-project-share-view"));
    setFixedWidth(panelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(24);

    layout->addLayout(makeHeader());
    layout->addWidget(makeInviteCard());
    // Content at the top by a stretch below it: a layout aligned to the top would keep only the
    // height it hints, which leaves out the lines a long title wraps onto.
    layout->addStretch(1);

    // Return in the address field sends nothing; only the button does.
    connect(m_emailField, &QLineEdit::textChanged, this, &CloudProjectShareView::refresh);
    CloudSessionModel& session = store.cloudSession();
    for (auto signal : { &CloudSessionModel::activeZavovozCloudProjectChanged,
             &CloudSessionModel::isCloudSharingLoadingChanged, &CloudSessionModel::cloudSharingErrorMessageChanged })
        connect(&session, signal, this, &CloudProjectShareView::refresh);
    refresh();
    Appearance::repaintOnChange(this);
}

// The title and the close button.
QLayout* CloudProjectShareView::makeHeader()
{
    auto* header = new QHBoxLayout();
    header->setSpacing(16);
    m_title = wrappedLabel(QString(), DesignTokens::pageTitleFont, DesignTokens::textPrimary, this);
    m_title->setObjectName(QStringLiteral("cloud-share-title"));
    header->addWidget(m_title, 1, Qt::AlignTop);
    m_closeButton = new SheetButton(SheetButtonVariant::icon, QString(), this);
    m_closeButton->setSymbol(QStringLiteral("xmark"));
    m_closeButton->setObjectName(QStringLiteral("cloud-share-close-button"));
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    connect(m_closeButton, &SheetButton::clicked, this, [this] {
        if (m_dismissAction)
            m_dismissAction();
    });
    header->addWidget(m_closeButton, 0, Qt::AlignTop);
    return header;
}

// The address, the role and Invite, with the outcome below.
QWidget* CloudProjectShareView::makeInviteCard()
{
    auto* card = new QWidget(this);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->setSpacing(12);

    auto* emailChrome = new SheetTextFieldChrome(SheetFieldSize::regular, nullptr, card);
    emailChrome->setFill(DesignTokens::appBackground);
    // Drawn as never focused.
    emailChrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    m_emailField = emailChrome->lineEdit();
    m_emailField->setObjectName(QStringLiteral("cloud-share-email-field"));
    m_emailField->setPlaceholderText(QStringLiteral("name@company.com"));
    m_emailField->setAccessibleName(QStringLiteral("Email"));
    cardLayout->addWidget(new SheetFormField(QStringLiteral("Email"), fieldLabelFont, emailChrome, card));

    m_rolePicker = new QComboBox(card);
    m_rolePicker->setObjectName(QStringLiteral("cloud-share-role-picker"));
    m_rolePicker->setAccessibleName(QStringLiteral("Role"));
    m_rolePicker->addItem(QStringLiteral("Can view"), static_cast<int>(ZavovozCloudProjectRole::viewer));
    m_rolePicker->addItem(QStringLiteral("Can edit"), static_cast<int>(ZavovozCloudProjectRole::editor));
    m_rolePicker->setCurrentIndex(1);
    m_rolePicker->setMaximumWidth(180);
    m_rolePicker->setFont(DesignTokens::bodyFont.font());
    auto* roleHolder = new QWidget(card);
    auto* roleLayout = new QHBoxLayout(roleHolder);
    roleLayout->setContentsMargins(0, 0, 0, 0);
    m_rolePicker->setParent(roleHolder);
    roleLayout->addWidget(m_rolePicker, 1);
    roleLayout->addStretch(0);
    roleHolder->setMaximumWidth(180);
    cardLayout->addWidget(new SheetFormField(QStringLiteral("Role"), fieldLabelFont, roleHolder, card));

    m_inviteButton = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Invite"), card);
    m_inviteButton->setSymbol(QStringLiteral("person.badge.plus"));
    m_inviteButton->setObjectName(QStringLiteral("cloud-share-invite-button"));
    connect(m_inviteButton, &SheetButton::clicked, this, &CloudProjectShareView::invite);
    cardLayout->addWidget(m_inviteButton, 0, Qt::AlignLeft);

    m_successLabel = wrappedLabel(QString(), footnoteFont, DesignTokens::green, card);
    m_successLabel->setObjectName(QStringLiteral("cloud-share-success-message"));
    cardLayout->addWidget(m_successLabel);
    m_errorLabel = wrappedLabel(QString(), footnoteFont, DesignTokens::coral, card);
    m_errorLabel->setObjectName(QStringLiteral("cloud-share-error-message"));
    cardLayout->addWidget(m_errorLabel);
    return card;
}

bool CloudProjectShareView::isPlausibleEmail(const QString& email)
{
    const QString address = TextServices::trimmed(email);
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at == address.size() - 1)
        return false;
    return address.mid(at + 1).contains(u'.');
}

QString CloudProjectShareView::titleText() const
{
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    return QStringLiteral("Share ") + (project ? project->name : QStringLiteral("Project"));
}

QString CloudProjectShareView::email() const { return m_emailField->text(); }

ZavovozCloudProjectRole CloudProjectShareView::role() const
{
    return static_cast<ZavovozCloudProjectRole>(m_rolePicker->currentData().toInt());
}

void CloudProjectShareView::invite()
{
    if (!m_inviteButton->isEnabled())
        return;
    const QString address = TextServices::trimmed(email());
    m_successMessage.reset();
    refresh();
    QPointer<CloudProjectShareView> view(this);
    m_store.cloudAccount().inviteCloudCollaborator(address, role(), [view](bool sent) {
        if (!view || !sent)
            return;
        view->m_emailField->clear();
        view->m_successMessage = QStringLiteral("Invitation sent.");
        view->refresh();
    });
}

void CloudProjectShareView::refresh()
{
    const CloudSessionModel& session = m_store.cloudSession();
    const bool loading = session.isCloudSharingLoading();
    m_title->setText(titleText());
    m_inviteButton->setText(loading ? QStringLiteral("Sending...") : QStringLiteral("Invite"));
    m_inviteButton->setEnabled(!loading && isPlausibleEmail(email()));
    m_successLabel->setText(m_successMessage.value_or(QString()));
    m_successLabel->setVisible(m_successMessage.has_value());
    const auto& error = session.cloudSharingErrorMessage();
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
}

void CloudProjectShareView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
