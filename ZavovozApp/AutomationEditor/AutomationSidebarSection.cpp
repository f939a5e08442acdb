#include "AutomationEditor/AutomationSidebarSection.h"

#include "DesignSystem/Controls/SheetLabeledSection.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPopover.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"
#include "DesignSystem/SymbolTable.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

AutomationSidebarHelpIcon::AutomationSidebarHelpIcon(const QString& title, const QString& helpText, QWidget* parent)
    : QAbstractButton(parent)
    , m_helpText(helpText)
{
    setFixedSize(18, 18);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(helpText);
    setAccessibleName(title + QStringLiteral(" help"));
    setAccessibleDescription(QStringLiteral("Shows help for this section"));
    connect(this, &QAbstractButton::clicked, this, [this] { toggleHelp(); });
}

void AutomationSidebarHelpIcon::toggleHelp()
{
    if (m_popover) {
        m_popover->close();
        return;
    }
    auto* text = new SheetLabel(m_helpText, DesignTokens::bodyFont, DesignTokens::textSecondary);
    text->setWordWrap(true);
    text->setAccessibleName(m_helpText);
    text->setObjectName(QStringLiteral("automation-sidebar-help-text"));
    // A section help is a short note: 12 points around it, not a popover's usual 16.
    auto* popover = new SheetPopover(new SheetPopoverContainer(240, text, nullptr, 12), this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // The press that closes the popover, on the icon too, goes no further: a click on the
    // icon while it is open closes it.
    popover->setAttribute(Qt::WA_NoMouseReplay);
    connect(popover, &SheetPopover::closed, this, [this, popover] {
        if (m_popover == popover)
            m_popover = nullptr;
    });
    m_popover = popover;
    // Above the icon, so that the help does not hide the section it explains.
    popover->adjustSize();
    popover->move(mapToGlobal(QPoint(0, -popover->height() - 4)));
    popover->show();
}

void AutomationSidebarHelpIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolTable::paint(painter, QRectF(rect()), u"info.circle", DesignTokens::textTertiary.resolved(), 12);
}

AutomationSidebarSection::AutomationSidebarSection(const QString& title, const std::optional<QString>& helpText,
    bool showsTopDivider, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_title(new SheetLabel(title.toUpper(), DesignTokens::captionFont, DesignTokens::textPrimary))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (showsTopDivider)
        layout->addWidget(new HairlineDivider);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addWidget(m_title);
    if (helpText) {
        m_help = new AutomationSidebarHelpIcon(title, *helpText);
        header->addWidget(m_help, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    body->addLayout(header);
    body->addWidget(content);
    layout->addLayout(body);
}

AutomationSidebarFooter::AutomationSidebarFooter(QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new HairlineDivider);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(16, 16, 16, 16);
    inner->addWidget(content);
    layout->addLayout(inner);
}

AutomationFormField::AutomationFormField(const QString& title, QWidget* content, QWidget* parent)
    : SheetFormField(title, DesignTokens::captionFont, content, parent)
{
}

SheetChoiceRow* makeAutomationChoiceRow(
    const QString& title, const std::optional<QString>& subtitle, const std::optional<QString>& systemImage)
{
    SheetChoiceRowContent look;
    look.title = title;
    look.subtitle = subtitle;
    look.systemImage = systemImage;
    look.baseFill = DesignTokens::appBackground;
    look.drawsBaseStroke = true;
    look.iconForeground = DesignTokens::plumDeep;
    look.iconFill = DesignTokens::secondaryBackground;
    look.titleFont = DesignTokens::bodyFont;
    look.subtitleFont = DesignTokens::captionFont;
    return new SheetChoiceRow(look);
}

QVBoxLayout* makeAutomationFormStack(QWidget* owner, const QString& title, bool showsSectionChrome)
{
    auto* stackHolder = new QWidget;
    auto* stack = new QVBoxLayout(stackHolder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    if (showsSectionChrome) {
        // The labelled section shows its panel at the content's width: the whole 620 points
        // (less the panel's padding), so the form does not change width with what it shows.
        stackHolder->setMinimumWidth(620 - 2 * 16);
        layout->addWidget(new SheetLabeledSection(title, 620, DesignTokens::captionFont, stackHolder));
    } else
        layout->addWidget(stackHolder);
    layout->addStretch(1);
    return stack;
}

void queueAutomationFormRebuild(QObject* owner, bool& pending, std::function<void()> rebuild)
{
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(
        owner,
        [&pending, rebuild = std::move(rebuild)] {
            pending = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

void replaceAutomationFormContent(QVBoxLayout* stack, QWidget*& content, QWidget* next)
{
    if (content) {
        stack->removeWidget(content);
        content->hide();
        content->setParent(nullptr);
        content->deleteLater();
    }
    content = next;
    stack->addWidget(content);
}

} // namespace zavovoz
