#include "Workspace/Kanban/KanbanSetupView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreKanban.h"
#include "Support/UuidText.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

SheetChoiceRowContent kanbanSetupRowContent(
    const QString& title, const QString& subtitle, bool selected, ColorToken icon)
{
    SheetChoiceRowContent content;
    content.title = title;
    content.subtitle = subtitle;
    content.systemImage = QStringLiteral("largecircle.fill.circle");
    content.fallbackSystemImage = QStringLiteral("circle");
    content.isSelected = selected;
    content.baseFill = DesignTokens::appBackground;
    content.drawsBaseStroke = true;
    content.iconForeground = icon;
    content.iconFill = DesignTokens::secondaryBackground;
    content.titleFont = DesignTokens::bodyMediumFont;
    content.subtitleFont = DesignTokens::captionMediumFont;
    return content;
}

} // namespace

KanbanSetupView::KanbanSetupView(SpreadsheetStore& store, Mode mode, std::function<void()> onComplete,
    std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_mode(mode)
    , m_onComplete(std::move(onComplete))
    , m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("kanban-setup"));
    Appearance::repaintOnChange(this);
    m_panel = new QWidget;
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(24, 24, 24, 24);
    panel->setSpacing(16);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new SheetIconTile(QStringLiteral("rectangle.3.group"), {}, DesignTokens::green,
                           DesignTokens::secondaryBackground, 34, 6),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        new SheetLabel(QStringLiteral("Set up Kanban"), DesignTokens::bodyMediumFont, DesignTokens::textPrimary));
    auto* explanation = new SheetLabel(QStringLiteral("Choose a Single select field before creating the board."),
        DesignTokens::bodyFont, DesignTokens::textSecondary);
    explanation->setWordWrap(true);
    texts->addWidget(explanation);
    heading->addLayout(texts, 1);
    panel->addLayout(heading);

    m_choices = new QVBoxLayout;
    m_choices->setContentsMargins(0, 0, 0, 0);
    m_choices->setSpacing(16);
    panel->addLayout(m_choices);

    if (m_onCancel) {
        m_cancel = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"));
        m_cancel->setObjectName(QStringLiteral("kanban-setup-cancel"));
        connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_onCancel(); });
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        actions->addWidget(m_cancel);
        panel->addLayout(actions);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_mode == Mode::newView) {
        m_panel->setFixedWidth(sheetWidth);
        outer->addWidget(m_panel);
        outer->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        // 520 wide (the board is always wider), centred in all the space the board offers; a
        // panel at its smallest width would cut its wrapped explanation.
        m_panel->setFixedWidth(panelMaximumWidth);
        outer->addStretch(1);
        outer->addWidget(m_panel, 0, Qt::AlignHCenter);
        outer->addStretch(1);
    }
    connect(&m_store, &SpreadsheetStore::workbookChanged, this, &KanbanSetupView::refresh);
    refresh();
}

void KanbanSetupView::refresh()
{
    const QList<KanbanFieldChoice> choices = m_store.kanban().kanbanGroupFieldChoices();
    QString signature;
    for (const KanbanFieldChoice& choice : choices)
        signature += UuidText::format(choice.id) + choice.name + (choice.isSelected ? u'1' : u'0');
    if (signature == m_choicesSignature && (!m_rows.isEmpty() || m_createRow))
        return;
    m_choicesSignature = signature;
    LayoutClearing::clear(*m_choices);
    m_rows.clear();
    m_createRow = nullptr;
    if (choices.isEmpty()) {
        auto* note = new SheetLabel(QStringLiteral("Create a Single select field to use Kanban."),
            DesignTokens::bodyFont, DesignTokens::textSecondary);
        note->setWordWrap(true);
        m_choices->addWidget(note);
        m_createRow = new SheetChoiceRow(kanbanSetupRowContent(QStringLiteral("Create a new Single select field"),
            QStringLiteral("Adds Status with To do, In progress, and Done."), false, DesignTokens::plum));
        m_createRow->setObjectName(QStringLiteral("kanban-setup-create"));
        connect(m_createRow, &QAbstractButton::clicked, this, &KanbanSetupView::createStatusField);
        m_choices->addWidget(m_createRow);
        m_rows.append(m_createRow);
        return;
    }
    auto* list = new QVBoxLayout;
    list->setSpacing(8);
    list->addWidget(new SheetLabel(
        QStringLiteral("Single select fields"), DesignTokens::captionMediumFont, DesignTokens::textSecondary));
    for (const KanbanFieldChoice& choice : choices) {
        auto* row = new SheetChoiceRow(kanbanSetupRowContent(
            choice.name, QStringLiteral("Use this field for Kanban columns."), choice.isSelected, DesignTokens::green));
        row->setObjectName(QStringLiteral("kanban-setup-field-") + UuidText::format(choice.id));
        const QUuid id = choice.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { choose(id); });
        list->addWidget(row);
        m_rows.append(row);
    }
    m_choices->addLayout(list);
}

void KanbanSetupView::choose(const QUuid& fieldID)
{
    // The board may replace this panel as soon as the store changes.
    const std::function<void()> complete = m_onComplete;
    if (m_mode == Mode::newView)
        m_store.kanban().createKanbanView(fieldID);
    else
        m_store.kanban().setKanbanGroupField(fieldID);
    if (complete)
        complete();
}

void KanbanSetupView::createStatusField()
{
    const std::function<void()> complete = m_onComplete;
    if (m_mode == Mode::newView)
        m_store.kanban().addStatusFieldAndCreateKanbanView();
    else
        m_store.kanban().addKanbanStatusField();
    if (complete)
        complete();
}

void KanbanSetupView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
