#include "CloudSignIn/ZavovozCloudNativeSetupView.h"

#include "CloudSignIn/ZavovozCloudAuthScreen.h"
#include "CloudSignIn/ZavovozCloudAuthSheetHost.h"
#include "CloudSignIn/ZavovozCloudInlineMessage.h"
#include "CloudSignIn/ZavovozCloudStatusStages.h"
#include "DesignSystem/FontToken.h"
#include "DesignSystem/SheetButton.h"
#include "Support/PoolTask.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {
constexpr ColorToken surfaceFill = ColorToken::pair(qRgb(241, 240, 237), qRgb(37, 36, 32));
constexpr ColorToken surfaceBorder = ColorToken::pair(qRgb(214, 210, 202), qRgb(70, 66, 59));
} // namespace

const QList<QPair<QString, QString>>& ZavovozCloudNativeSetupView::heardAboutUsOptions()
{
    static const QList<QPair<QString, QString>> options {
        { QStringLiteral("search"), QStringLiteral("Search") },
        { QStringLiteral("referral"), QStringLiteral("A friend or teammate") },
        { QStringLiteral("x_twitter"), QStringLiteral("X / Twitter") },
        { QStringLiteral("linkedin"), QStringLiteral("LinkedIn") },
        { QStringLiteral("youtube"), QStringLiteral("YouTube") },
        { QStringLiteral("community"), QStringLiteral("Reddit or community") },
        { QStringLiteral("blog_newsletter"), QStringLiteral("A blog or newsletter") },
        { QStringLiteral("other"), QStringLiteral("Other") },
    };
    return options;
}

ZavovozCloudNativeSetupView::ZavovozCloudNativeSetupView(
    ZavovozCloudAuthSheetHost& host, std::function<void()> finishAction, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_finishAction(std::move(finishAction))
    , m_picker(new QComboBox(this))
    , m_button(new SheetButton(SheetButtonVariant::primary, QStringLiteral("Finish Setup"), this))
    , m_layout(new QVBoxLayout(this))
{
    Appearance::repaintOnChange(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(16);
    auto* question = new QVBoxLayout;
    question->setSpacing(8);
    const QString text = QStringLiteral("How did you hear about Zavovoz?");
    question->addWidget(
        cloudStageLabel(text, 14, QFont::Normal, cloudStageColors::primaryText, StageTextAlignment::leading, this));
    for (const auto& [wire, label] : heardAboutUsOptions())
        m_picker->addItem(label, wire);
    m_picker->setAccessibleName(text);
    m_picker->setObjectName(QStringLiteral("heardAboutUs"));
    question->addWidget(m_picker);
    m_layout->addLayout(question);
    m_button->setSymbol(QStringLiteral("checkmark.circle"));
    m_button->setObjectName(QStringLiteral("finish"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_button, &SheetButton::clicked, this, &ZavovozCloudNativeSetupView::finishSetup);
    m_layout->addWidget(m_button);
}

QString ZavovozCloudNativeSetupView::heardAboutUs() const { return m_picker->currentData().toString(); }

void ZavovozCloudNativeSetupView::setError(const QString& message)
{
    delete m_error;
    m_error = nullptr;
    if (message.isEmpty())
        return;
    m_error = new ZavovozCloudInlineMessage(QStringLiteral("Setup could not finish"), message, this);
    m_error->setObjectName(QStringLiteral("setupError"));
    m_layout->insertWidget(1, m_error);
}

void ZavovozCloudNativeSetupView::setSaving(bool saving)
{
    m_isSaving = saving;
    m_button->setText(saving ? QStringLiteral("Finishing...") : QStringLiteral("Finish Setup"));
    m_button->setEnabled(!saving);
}

ZavovozCloudNativeSetupView::~ZavovozCloudNativeSetupView()
{
    if (m_finishTask.isValid()) {
        try {
            m_finishTask.waitForFinished();
        } catch (...) {
            // Its watcher reports the failure.
        }
    }
}

void ZavovozCloudNativeSetupView::finishSetup()
{
    if (m_isSaving)
        return;
    setSaving(true);
    setError({});
    const QString answer = heardAboutUs();
    ZavovozCloudAuthSheetHost* host = &m_host;
    auto future = PoolTask::run(*QThreadPool::globalInstance(), [host, answer] { host->finishAccountSetup(answer); });
    m_finishTask = future;
    auto* watcher = new QFutureWatcher<void>();
    // The finish runs to its end when the form goes; the finish action still follows.
    QPointer<ZavovozCloudNativeSetupView> self(this);
    std::function<void()> finish = m_finishAction;
    connect(watcher, &QFutureWatcher<void>::finished, watcher, [self, watcher, future, finish]() mutable {
        watcher->deleteLater();
        try {
            future.waitForFinished();
        } catch (...) {
            if (self) {
                self->setError(cloudSetupErrorMessage(std::current_exception()));
                self->setSaving(false);
            }
            return;
        }
        if (finish)
            finish();
        if (self)
            self->setSaving(false);
    });
    watcher->setFuture(future);
}

void ZavovozCloudNativeSetupView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, surfaceFill.resolved());
    painter.setPen(QPen(surfaceBorder.resolved(), 1));
    painter.drawPath(shape);
}

} // namespace zavovoz
