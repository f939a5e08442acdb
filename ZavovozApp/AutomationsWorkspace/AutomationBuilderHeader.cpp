#include "AutomationsWorkspace/AutomationBuilderHeader.h"

#include "AutomationEditor/AutomationRunHistorySheet.h"
#include "AutomationEditor/StoreAutomationRunHistorySource.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/ZadMark.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AutomationRuntimeModel.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr QSize switchSize(36, 20);

class UnseenRunDot : public QWidget {
public:
    explicit UnseenRunDot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("automation-run-history-dot"));
        setFixedSize(7, 7);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::plum.resolved());
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

// --- the switch ---

AutomationEnabledSwitch::AutomationEnabledSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(switchSize);
    Appearance::repaintOnChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!m_on); });
}

void AutomationEnabledSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
    update();
}

QSize AutomationEnabledSwitch::sizeHint() const { return switchSize; }

void AutomationEnabledSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(DesignTokens::disabledOpacity);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = m_on ? DesignTokens::plum.resolved() : DesignTokens::neutralFill.resolved();
    KitShapes::fillAndStroke(painter, track, track.height() / 2, fill,
        m_on ? std::nullopt : std::optional<QColor>(DesignTokens::controlBorder.resolved()));
    const qreal knob = track.height() - 4;
    const qreal x = m_on ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::white.resolved());
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(DesignTokens::blue.resolved(), 1.5));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    }
}

// --- the header ---

AutomationBuilderHeader::AutomationBuilderHeader(SpreadsheetStore& store, EnabledBinding enabled, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_enabled(std::move(enabled))
    , m_runHistorySource(std::make_unique<StoreAutomationRunHistorySource>(store))
{
    setObjectName(QStringLiteral("automation-builder-header"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    row->addStretch(1);

    m_history = new SheetButton(SheetButtonVariant::toolbar, QStringLiteral("History"), this);
    m_history->setObjectName(QStringLiteral("automation-run-history-button"));
    m_history->setSymbol(QStringLiteral("clock.arrow.circlepath"));
    // The header holds the dot so that it can stand a point beyond the button's corner.
    m_dot = new UnseenRunDot(this);
    m_history->installEventFilter(this);
    connect(m_history, &QAbstractButton::clicked, this, &AutomationBuilderHeader::presentRunHistory);
    row->addWidget(m_history);
    AutomationRuntimeModel& runtime = store.automationRuntime();
    connect(
        &runtime, &AutomationRuntimeModel::latestAutomationRunDatesChanged, this, &AutomationBuilderHeader::refresh);
    connect(&runtime, &AutomationRuntimeModel::automationRunHistorySeenDatesChanged, this,
        &AutomationBuilderHeader::refresh);

    auto* group = new QHBoxLayout;
    group->setSpacing(8);
    m_state = new SheetLabel(QStringLiteral("Off"), DesignTokens::bodyFont, DesignTokens::textSecondary, this);
    m_state->setObjectName(QStringLiteral("automation-builder-state"));
    group->addWidget(m_state);
    m_switch = new AutomationEnabledSwitch(this);
    m_switch->setObjectName(QStringLiteral("automation-builder-switch"));
    m_switch->setAccessibleName(QStringLiteral("Automation enabled"));
    connect(m_switch, &AutomationEnabledSwitch::toggleRequested, this, [this](bool on) {
        if (m_enabled.set)
            m_enabled.set(on);
    });
    group->addWidget(m_switch);
    row->addLayout(group);
}

AutomationBuilderHeader::~AutomationBuilderHeader()
{
    // The sheet reads through the source this header owns.
    delete m_historyDialog;
}

void AutomationBuilderHeader::presentRunHistory()
{
    if (m_historyDialog)
        return;
    m_isShowingHistory = true;
    refresh();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("automation-run-history-dialog"));
    dialog->setWindowTitle(QStringLiteral("Run history"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Later: the sheet asks from inside its own button's click.
    m_historySheet = new AutomationRunHistorySheet(
        *m_runHistorySource, m_automation.id,
        [dialog = QPointer<QDialog>(dialog)] {
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog)
                    dialog->close();
            });
        },
        dialog);
    layout->addWidget(m_historySheet);
    connect(dialog, &QDialog::finished, this, [this] {
        m_isShowingHistory = false;
        refresh();
    });
    m_historyDialog = dialog;
    dialog->show();
}

void AutomationBuilderHeader::setOpenZadAction(std::function<void()> openZadAction)
{
    if (!m_zad) {
        m_zad = new SheetButton(SheetButtonVariant::toolbar, QString(), this);
        m_zad->setObjectName(QStringLiteral("automation-builder-zad-button"));
        m_zad->setFixedSize(28, 28);
        m_zad->setToolTip(QStringLiteral("Build an automation with Zad"));
        m_zad->setAccessibleName(QStringLiteral("Build an automation with Zad"));
        auto* mark = new ZadMark(DesignTokens::textPrimary, DesignTokens::assistantMark, DesignTokens::white, m_zad);
        mark->setFixedSize(18, 18);
        mark->move(5, 5);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        // After the leading stretch, before the history button.
        static_cast<QHBoxLayout*>(layout())->insertWidget(1, m_zad);
    }
    m_zad->disconnect(this);
    connect(m_zad, &QAbstractButton::clicked, this, std::move(openZadAction));
}

void AutomationBuilderHeader::setAutomation(const Automation& automation, const AutomationValidation& validation)
{
    if (m_historySheet && automation.id != m_automation.id)
        m_historySheet->setAutomationID(automation.id);
    m_automation = automation;
    m_validation = validation;
    refresh();
}

bool AutomationBuilderHeader::showsUnseenRunDot() const { return !m_dot->isHidden(); }

void AutomationBuilderHeader::placeDot()
{
    const QRect button = m_history->geometry();
    m_dot->move(button.x() + button.width() + 1 - m_dot->width(), button.y() - 1);
    m_dot->raise();
}

bool AutomationBuilderHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_history && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeDot();
    return QWidget::eventFilter(watched, event);
}

void AutomationBuilderHeader::refresh()
{
    const bool on = m_automation.isEnabled && m_validation.isRunnable;
    m_state->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
    m_state->setColor(on ? DesignTokens::textPrimary : DesignTokens::textSecondary);
    m_switch->setOn(m_enabled.get ? m_enabled.get() : on);
    // Something that is on can always be switched off; something off only when it can run.
    m_switch->setEnabled(m_validation.isRunnable || m_automation.isEnabled);
    QString help = m_validation.message;
    if (m_validation.isRunnable)
        help = m_automation.isEnabled ? QStringLiteral("Turn off automation") : QStringLiteral("Turn on automation");
    m_switch->setToolTip(help);

    const bool unseen = !m_isShowingHistory && m_store.automations().hasUnseenAutomationRun(m_automation.id);
    m_dot->setVisible(unseen);
    placeDot();
    m_history->setToolTip(unseen ? QStringLiteral("View run history. New runs since you last opened it.")
                                 : QStringLiteral("View run history"));
    m_history->setAccessibleDescription(unseen ? QStringLiteral("New runs") : QString());
}

} // namespace zavovoz
