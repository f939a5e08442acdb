#include "StartScreen/GoogleSheetsImportSheet.h"

#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "StartScreen/ImportProgressContent.h"
#include "StartScreen/StartScreenTheme.h"
#include "Support/ZavovozError.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

namespace {

QString failureSentence(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Import failed. Try again in a moment.");
}

} // namespace

GoogleSheetsImportSheet::GoogleSheetsImportSheet(
    ImportAction importAction, std::optional<QUrl> sharingPreviewURL, OpenURL openURL, QWidget* parent)
    : StartSheet(QStringLiteral("google-sheets-import-sheet"), 520, parent)
    , m_importAction(std::move(importAction))
    , m_sharingPreviewURL(std::move(sharingPreviewURL))
    , m_openURL(openURL ? std::move(openURL) : OpenURL([](const QUrl& url) { QDesktopServices::openUrl(url); }))
    , m_form(new QWidget(this))
    , m_progress(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Import Google Sheet"));
    sheetLayout()->setContentsMargins(0, 0, 0, 0);
    m_form->setFixedWidth(520);

    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(24, 24, 24, 24);
    form->setSpacing(16);
    form->addLayout(makeFormHeader());

    auto* chrome = new SheetTextFieldChrome(SheetFieldSize::regular, nullptr, nullptr);
    m_urlField = chrome->lineEdit();
    m_urlField->setObjectName(QStringLiteral("google-sheets-import-url-field"));
    m_urlField->setPlaceholderText(QStringLiteral("https://docs.google.com/spreadsheets/d/..."));
    m_urlField->setFont(bodyFont.font());
    form->addWidget(new SheetFormField(QStringLiteral("Google Sheet URL"), labelFont, chrome, m_form));

    m_errorSlot = new QWidget(m_form);
    auto* errorLayout = new QVBoxLayout(m_errorSlot);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    form->addWidget(m_errorSlot);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* cancel = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), m_form);
    cancel->setObjectName(QStringLiteral("start-screen-sheet-cancel"));
    connect(cancel, &QAbstractButton::clicked, this, &StartSheet::dismiss);
    m_import = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Import"), m_form);
    m_import->setObjectName(QStringLiteral("google-sheets-import-submit-button"));
    connect(m_import, &QAbstractButton::clicked, this, &GoogleSheetsImportSheet::submit);
    buttons->addWidget(cancel);
    buttons->addWidget(m_import);
    form->addLayout(buttons);

    connect(m_urlField, &QLineEdit::textChanged, this, &GoogleSheetsImportSheet::refresh);
    connect(m_urlField, &QLineEdit::returnPressed, this, [this] {
        if (canSubmit())
            submit();
    });

    auto* progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(24, 24, 24, 24);
    m_progress->setObjectName(QStringLiteral("google-sheets-import-progress"));
    progress->addWidget(new ImportProgressContent(
        { QStringLiteral("Importing Google Sheet"), QStringLiteral("Importing shared sheet"),
            QStringLiteral("Reading the shared sheet and preparing a project."), std::nullopt },
        m_progress));
    m_progress->setFixedWidth(520);

    sheetLayout()->addWidget(m_form);
    sheetLayout()->addWidget(m_progress);
    refresh();
}

// The title, the help video's link when one is set and what to do in Google Sheets.
QLayout* GoogleSheetsImportSheet::makeFormHeader()
{
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SheetLabel(QStringLiteral("Import Google Sheet"), sheetTitleFont, primaryText, m_form));
    if (m_sharingPreviewURL)
        header->addWidget(buildHelpVideoLink());
    auto* instructions = new SheetLabel(QStringLiteral("In Google Sheets, click Share, set General access to Anyone "
                                                       "with the link, choose Viewer, then paste the link here."),
        bodyFont, secondaryText, m_form);
    instructions->setWordWrap(true);
    header->addWidget(instructions);
    return header;
}

std::optional<QUrl> GoogleSheetsImportSheet::helpVideoURL(const QSettings& settings)
{
    const QUrl url(settings.value(QLatin1String(helpVideoURLKey)).toString().trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Only web pages go to the browser: a setting must never open a local file or program.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return url;
}

QWidget* GoogleSheetsImportSheet::buildHelpVideoLink()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(10);
    auto* symbol = new SafeSymbol(QStringLiteral("play.rectangle"), QStringLiteral("link"), content);
    symbol->setGlyphSize(16);
    symbol->setColor(secondaryText);
    row->addWidget(symbol);
    row->addWidget(
        new SheetLabel(QStringLiteral("How to share a Google Sheets link"), emphasisFont, secondaryText, content), 1);
    auto* open = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Open in Browser"), content);
    open->setSymbol(QStringLiteral("safari"));
    open->setObjectName(QStringLiteral("google-sheets-import-help-video"));
    open->setToolTip(QStringLiteral("Video showing how to share a Google Sheets link"));
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (m_sharingPreviewURL)
            m_openURL(*m_sharingPreviewURL);
    });
    row->addWidget(open);
    return new SheetPanelChrome(mutedSurface, 8, border, content, m_form);
}

QString GoogleSheetsImportSheet::sheetURL() const { return m_urlField->text(); }

QString GoogleSheetsImportSheet::trimmedLink() const { return m_urlField->text().trimmed(); }

bool GoogleSheetsImportSheet::canSubmit() const { return !m_isImporting && !trimmedLink().isEmpty(); }

void GoogleSheetsImportSheet::submit()
{
    const QString link = trimmedLink();
    if (link.isEmpty() || m_isImporting)
        return;
    m_isImporting = true;
    m_errorMessage.reset();
    refresh();
    if (!m_importAction) {
        finishImport(nullptr);
        return;
    }
    QPointer<GoogleSheetsImportSheet> self(this);
    m_importAction(link, [self](std::exception_ptr failure) {
        if (self)
            self->finishImport(failure);
    });
}

void GoogleSheetsImportSheet::reject()
{
    if (!m_isImporting)
        StartSheet::reject();
}

void GoogleSheetsImportSheet::finishImport(std::exception_ptr failure)
{
    if (!failure) {
        dismiss();
        m_isImporting = false;
        return;
    }
    m_errorMessage = failureSentence(failure);
    m_isImporting = false;
    refresh();
    m_urlField->setFocus();
}

void GoogleSheetsImportSheet::refresh()
{
    m_form->setVisible(!m_isImporting);
    m_progress->setVisible(m_isImporting);
    m_import->setEnabled(canSubmit());
    if (m_error && (!m_errorMessage || m_error->textLabel()->text() != *m_errorMessage)) {
        delete m_error;
        m_error = nullptr;
    }
    if (m_errorMessage && !m_error) {
        m_error = new SheetInlineHint(*m_errorMessage, SheetInlineHint::Tone::warning, m_errorSlot);
        m_error->textLabel()->setWordWrap(true);
        m_error->setObjectName(QStringLiteral("google-sheets-import-error"));
        m_errorSlot->layout()->addWidget(m_error);
    }
    m_errorSlot->setVisible(m_error != nullptr);
}

void GoogleSheetsImportSheet::showEvent(QShowEvent* event)
{
    StartSheet::showEvent(event);
    QTimer::singleShot(0, m_urlField, [field = m_urlField] { field->setFocus(); });
}

} // namespace zavovoz
