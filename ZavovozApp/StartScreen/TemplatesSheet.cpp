#include "StartScreen/TemplatesSheet.h"

#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "StartScreen/StartScreenTheme.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

namespace {

struct TemplateCard {
    QString title;
    QString subtitle;
    QString systemImage;
    ColorToken iconForeground;
    ColorToken iconFill;
};

const ColorToken orangeTile = orange.withOpacity(0.35);
const ColorToken yellowTile = yellow.withOpacity(0.55);

TemplateCard seededCard(SeededProjectTemplate seeded)
{
    switch (seeded) {
    case SeededProjectTemplate::contentCalendar:
        return { QStringLiteral("Content Calendar"), QStringLiteral("Drafts, owners, approvals, publish dates."),
            QStringLiteral("calendar"), coral, orangeTile };
    case SeededProjectTemplate::productRoadmap:
        return { QStringLiteral("Product Roadmap"), QStringLiteral("Requests, priorities, releases."),
            QStringLiteral("map"), plum, yellowTile };
    case SeededProjectTemplate::inventoryTracking:
        return { QStringLiteral("Inventory Tracking"), QStringLiteral("Stock, suppliers, reorder points."),
            QStringLiteral("shippingbox"), plum, mutedSurface };
    case SeededProjectTemplate::marketingCampaignPlanner:
        return { QStringLiteral("Marketing Campaign Planner"), QStringLiteral("Campaigns, assets, budgets."),
            QStringLiteral("megaphone"), coral, orangeTile };
    case SeededProjectTemplate::eventPlanning:
        return { QStringLiteral("Event Planning"), QStringLiteral("Guests, vendors, costs."),
            QStringLiteral("calendar.badge.checkmark"), plum, yellowTile };
    case SeededProjectTemplate::socialMediaCalendar:
        return { QStringLiteral("Social Media Calendar"), QStringLiteral("Platforms, campaigns, creative."),
            QStringLiteral("bubble.left.and.bubble.right"), plum, mutedSurface };
    }
    return {};
}

SheetChoiceRowContent rowContent(const TemplateCard& card)
{
    SheetChoiceRowContent content;
    content.title = card.title;
    content.subtitle = card.subtitle;
    content.systemImage = card.systemImage;
    content.baseFill = background;
    content.drawsBaseStroke = true;
    content.iconForeground = card.iconForeground;
    content.iconFill = card.iconFill;
    content.titleFont = emphasisFont;
    content.subtitleFont = labelFont;
    return content;
}

} // namespace

TemplatesSheet::TemplatesSheet(std::function<void()> salesCRMAction, std::function<void()> projectManagementAction,
    std::function<void(SeededProjectTemplate)> seededTemplateAction, int columns, QWidget* parent)
    : StartSheet(QStringLiteral("start-screen-templates-sheet"), 640, parent)
{
    setWindowTitle(QStringLiteral("Start from a template"));
    addHeader(QStringLiteral("Start from a template"),
        QStringLiteral("Pick a ready-made project with tables, fields, and views already set up."));

    QList<QPair<TemplateCard, std::function<void()>>> cards;
    cards.append({ { QStringLiteral("Sales CRM"), QStringLiteral("Accounts, contacts, deals."),
                       QStringLiteral("person.2.crop.square.stack"), coral, orangeTile },
        salesCRMAction });
    cards.append({ { QStringLiteral("Project Tracker"), QStringLiteral("Tasks, owners, deadlines."),
                       QStringLiteral("checklist"), plum, yellowTile },
        projectManagementAction });
    for (SeededProjectTemplate seeded : allSeededProjectTemplates())
        cards.append({ seededCard(seeded), [seededTemplateAction, seeded] {
                          if (seededTemplateAction)
                              seededTemplateAction(seeded);
                      } });

    auto* gridHost = new QWidget;
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const int columnCount = qMax(1, columns);
    for (int column = 0; column < columnCount; ++column)
        grid->setColumnStretch(column, 1);
    for (qsizetype index = 0; index < cards.size(); ++index) {
        const auto& [card, action] = cards.at(index);
        auto* row = new SheetChoiceRow(rowContent(card), nullptr, gridHost);
        row->setObjectName(QStringLiteral("start-screen-template-") + card.title);
        row->setMinimumWidth(10);
        connect(row, &QAbstractButton::clicked, this, [this, action = action] {
            dismiss();
            if (action)
                action();
        });
        grid->addWidget(row, int(index / columnCount), int(index % columnCount));
        m_cards.append(row);
    }

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("start-screen-templates-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(gridHost);
    scroll->viewport()->setAutoFillBackground(false);
    gridHost->setAutoFillBackground(false);
    scroll->setFixedWidth(640 - 48);
    scroll->setFixedHeight(qMin(420, gridHost->sizeHint().height()));
    sheetLayout()->addWidget(scroll);
    addCancelFooter();
}

} // namespace zavovoz
