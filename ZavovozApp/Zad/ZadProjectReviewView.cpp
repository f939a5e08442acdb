#include "Zad/ZadProjectReviewView.h"

#include "DesignSystem/Chips/SheetBadge.h"
#include "DesignSystem/Chips/SheetChip.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "Support/TextServices.h"
#include "Zad/ZadWrapLayout.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

using cloud::ZavovozCloudZadFieldType;
using cloud::ZavovozCloudZadViewType;

SheetLabel* sectionLabel(const QString& text)
{
    return new SheetLabel(text, DesignTokens::captionFont, DesignTokens::textTertiary);
}

SheetLabel* wrapping(const QString& text, FontToken font, ColorToken color)
{
    auto* label = new SheetLabel(text, font, color);
    label->setWordWrap(true);
    return label;
}

SafeSymbol* symbol(const QString& name, qreal size, ColorToken color)
{
    auto* icon = new SafeSymbol(name, name);
    icon->setGlyphSize(size);
    icon->setColor(color);
    return icon;
}

// A panel of the page: its content with an inner margin, on `fill` with `stroke`.
QWidget* panel(QLayout* content, ColorToken fill, ColorToken stroke, int margin = 12)
{
    auto* inner = new QWidget();
    inner->setLayout(content);
    content->setContentsMargins(margin, margin, margin, margin);
    return new SheetPanelChrome(fill, 8, stroke, inner);
}

QVBoxLayout* column(int spacing)
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* bulletList(const QString& title, const QStringList& items)
{
    auto* list = new QWidget();
    auto* layout = column(4);
    list->setLayout(layout);
    layout->addWidget(sectionLabel(title));
    for (const QString& item : items) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        // The dot sits 6 points below the top of its row.
        auto* dot = column(0);
        dot->addSpacing(6);
        dot->addWidget(symbol(QStringLiteral("circle.fill"), 4, DesignTokens::textTertiary));
        dot->addStretch(1);
        row->addLayout(dot);
        row->addWidget(wrapping(item, DesignTokens::captionFont, DesignTokens::textSecondary), 1);
        layout->addLayout(row);
    }
    return list;
}

SheetTextFieldChrome* textField(const QString& placeholder)
{
    auto* field = new SheetTextFieldChrome(SheetFieldSize::regular);
    field->setFill(DesignTokens::appBackground);
    field->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    field->lineEdit()->setPlaceholderText(placeholder);
    return field;
}

} // namespace

QString ZadProjectReviewView::typeLabel(
    const cloud::ZavovozCloudZadField& field, const cloud::ZavovozCloudZadProjectBlueprint& blueprint)
{
    switch (field.type) {
    case ZavovozCloudZadFieldType::checkbox:
        return QStringLiteral("Checkbox");
    case ZavovozCloudZadFieldType::date:
        return QStringLiteral("Date");
    case ZavovozCloudZadFieldType::email:
        return QStringLiteral("Email");
    case ZavovozCloudZadFieldType::number:
        return QStringLiteral("Number");
    case ZavovozCloudZadFieldType::singleSelect:
        return QStringLiteral("Single select");
    case ZavovozCloudZadFieldType::multiSelect:
        return QStringLiteral("Multi-select");
    case ZavovozCloudZadFieldType::text:
        return QStringLiteral("Text");
    case ZavovozCloudZadFieldType::url:
        return QStringLiteral("URL");
    case ZavovozCloudZadFieldType::linkedRecord:
        break;
    }
    if (field.targetTableKey) {
        for (const cloud::ZavovozCloudZadTable& table : blueprint.tables) {
            if (table.key == *field.targetTableKey)
                return QStringLiteral("Linked → ") + table.name;
        }
    }
    return QStringLiteral("Linked record");
}

std::optional<QString> ZadProjectReviewView::optionsSummary(const cloud::ZavovozCloudZadField& field)
{
    const bool select
        = field.type == ZavovozCloudZadFieldType::singleSelect || field.type == ZavovozCloudZadFieldType::multiSelect;
    if (!select || field.options.isEmpty())
        return std::nullopt;
    return field.options.join(QStringLiteral(" · "));
}

QString ZadProjectReviewView::summary(const cloud::ZavovozCloudZadProjectBlueprint& blueprint)
{
    const qsizetype tables = blueprint.tables.size();
    return QString::number(blueprint.sampleRecords.size()) + QStringLiteral(" starter records across ")
        + QString::number(tables) + QLatin1Char(' ')
        + (tables == 1 ? QStringLiteral("table") : QStringLiteral("tables")) + QLatin1Char('.');
}

ZadProjectReviewView::ZadProjectReviewView(const ZadReviewModel& review,
    std::function<void(const QString&)> createAction, std::function<void(const QString&)> refineAction,
    std::function<void()> backAction, QWidget* parent)
    : QWidget(parent)
    , m_blueprint(review.blueprint)
    , m_back(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Back")))
    , m_refine(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Refine")))
    , m_send(new SheetButton(SheetButtonVariant::primary, QStringLiteral("Send")))
    , m_create(new SheetButton(SheetButtonVariant::primary, QStringLiteral("Create project")))
{
    setObjectName(QStringLiteral("zad-project-review-page"));
    auto* page = column(16);
    setLayout(page);
    page->addLayout(makeNameSection());
    page->addWidget(makeTables());
    if (!m_blueprint.views.isEmpty())
        page->addLayout(makeViews());
    page->addWidget(wrapping(summary(m_blueprint), DesignTokens::captionFont, DesignTokens::textSecondary));
    if (!m_blueprint.plannedAutomations.isEmpty())
        page->addLayout(makePlannedAutomations());
    if (!m_blueprint.assumptions.isEmpty())
        page->addWidget(bulletList(QStringLiteral("Zad's assumptions"), m_blueprint.assumptions));
    if (!m_blueprint.warnings.isEmpty())
        page->addWidget(bulletList(QStringLiteral("Good to know"), m_blueprint.warnings));
    page->addLayout(makeActions());

    connect(m_back, &QAbstractButton::clicked, this, [backAction = std::move(backAction)] {
        if (backAction)
            backAction();
    });
    connect(m_refine, &QAbstractButton::clicked, this, [this] { m_refinePanel->setVisible(!isRefining()); });
    connect(m_send, &QAbstractButton::clicked, this, [this, refineAction = std::move(refineAction)] {
        const QString instruction = TextServices::trimmed(m_refineText->text());
        if (!instruction.isEmpty() && refineAction)
            refineAction(instruction);
    });
    connect(m_create, &QAbstractButton::clicked, this, [this, createAction = std::move(createAction)] {
        if (createAction)
            createAction(TextServices::trimmed(m_name->text()));
    });
    connect(m_name, &QLineEdit::textChanged, this, &ZadProjectReviewView::updateButtons);
    connect(m_refineText, &QLineEdit::textChanged, this, &ZadProjectReviewView::updateButtons);
    m_name->setText(m_blueprint.projectName);
    updateButtons();
}

QLayout* ZadProjectReviewView::makeNameSection()
{
    auto* name = column(8);
    name->addWidget(sectionLabel(QStringLiteral("Project name")));
    SheetTextFieldChrome* nameField = textField(QStringLiteral("Project name"));
    m_name = nameField->lineEdit();
    m_name->setObjectName(QStringLiteral("zad-project-review-name-field"));
    name->addWidget(nameField);
    return name;
}

QLayout* ZadProjectReviewView::makeViews() const
{
    auto* views = column(8);
    views->addWidget(sectionLabel(QStringLiteral("Views")));
    auto* chipArea = new QWidget();
    auto* chips = new ZadWrapLayout(4, chipArea);
    for (const cloud::ZavovozCloudZadView& view : m_blueprint.views) {
        QString image = QStringLiteral("tablecells");
        if (view.type == ZavovozCloudZadViewType::calendar)
            image = QStringLiteral("calendar");
        else if (view.type == ZavovozCloudZadViewType::kanban)
            image = QStringLiteral("rectangle.split.3x1");
        chips->addWidget(new SheetChip(view.name, image, std::nullopt, SheetChip::Tone::neutral));
    }
    views->addWidget(chipArea);
    return views;
}

QLayout* ZadProjectReviewView::makePlannedAutomations() const
{
    auto* planned = column(8);
    planned->addWidget(sectionLabel(QStringLiteral("Planned automations")));
    auto* rows = column(8);
    for (const QString& automation : m_blueprint.plannedAutomations) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(symbol(QStringLiteral("bolt"), 12, DesignTokens::onBrand), 0, Qt::AlignTop);
        row->addWidget(wrapping(automation, DesignTokens::bodyFont, DesignTokens::textPrimary), 1);
        rows->addLayout(row);
    }
    rows->addWidget(wrapping(
        QStringLiteral("Zad sets up the tables now — you can add these automations after the project is created."),
        DesignTokens::captionFont, DesignTokens::textTertiary));
    planned->addWidget(panel(rows, DesignTokens::assistantBubble, DesignTokens::border));
    return planned;
}

// The refine panel above the buttons.
QLayout* ZadProjectReviewView::makeActions()
{
    auto* actions = column(8);
    auto* refine = column(8);
    refine->addWidget(
        new SheetLabel(QStringLiteral("Tell Zad what to change"), DesignTokens::bodyFont, DesignTokens::textPrimary));
    auto* refineRow = new QHBoxLayout();
    refineRow->setSpacing(8);
    SheetTextFieldChrome* refineField
        = textField(QStringLiteral("e.g. Add a Parts table linked to jobs, with a cost field"));
    m_refineText = refineField->lineEdit();
    m_refineText->setObjectName(QStringLiteral("zad-project-refine-field"));
    refineRow->addWidget(refineField, 1);
    m_send->setObjectName(QStringLiteral("zad-project-refine-send-button"));
    refineRow->addWidget(m_send);
    refine->addLayout(refineRow);
    refine->addWidget(
        wrapping(QStringLiteral("Refining re-drafts the structure and uses AI credits. Your earlier answers are kept."),
            DesignTokens::captionFont, DesignTokens::textTertiary));
    m_refinePanel = panel(refine, DesignTokens::secondaryBackground, DesignTokens::controlBorder);
    m_refinePanel->setObjectName(QStringLiteral("zad-project-refine-panel"));
    m_refinePanel->hide();
    actions->addWidget(m_refinePanel);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_back->setSymbol(QStringLiteral("chevron.left"));
    m_back->setObjectName(QStringLiteral("zad-project-review-back-button"));
    buttons->addWidget(m_back);
    buttons->addSpacing(12);
    buttons->addStretch(1);
    m_refine->setSymbol(QStringLiteral("arrow.triangle.2.circlepath"));
    m_refine->setToolTip(QStringLiteral("Ask Zad to change the structure"));
    m_refine->setObjectName(QStringLiteral("zad-project-refine-button"));
    buttons->addWidget(m_refine);
    m_create->setSymbol(QStringLiteral("checkmark"));
    m_create->setSymbolSpacing(4);
    m_create->setObjectName(QStringLiteral("zad-project-review-create-button"));
    buttons->addWidget(m_create);
    actions->addLayout(buttons);
    return actions;
}

bool ZadProjectReviewView::isRefining() const { return !m_refinePanel->isHidden(); }

void ZadProjectReviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A name the user typed stays; an emptied field takes the draft's name again.
    if (m_name->text().isEmpty())
        m_name->setText(m_blueprint.projectName);
}

void ZadProjectReviewView::updateButtons()
{
    m_create->setEnabled(!TextServices::trimmed(m_name->text()).isEmpty());
    m_send->setEnabled(!TextServices::trimmed(m_refineText->text()).isEmpty());
}

QWidget* ZadProjectReviewView::makeTables()
{
    auto* section = new QWidget();
    auto* tables = column(8);
    section->setLayout(tables);
    tables->addWidget(sectionLabel(QStringLiteral("Tables")));
    for (const cloud::ZavovozCloudZadTable& table : m_blueprint.tables) {
        auto* card = column(4);
        auto* header = new QHBoxLayout();
        header->setSpacing(4);
        header->addWidget(symbol(QStringLiteral("tablecells"), 12, DesignTokens::textTertiary));
        header->addWidget(new SheetLabel(table.name, DesignTokens::bodyFont, DesignTokens::textPrimary), 1);
        card->addLayout(header);
        for (const cloud::ZavovozCloudZadField& field : table.fields_) {
            auto* row = new QHBoxLayout();
            row->setContentsMargins(0, 3, 0, 3);
            row->setSpacing(8);
            auto* texts = column(1);
            SheetLabel* name = wrapping(field.name, DesignTokens::bodyFont, DesignTokens::textPrimary);
            name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            texts->addWidget(name);
            if (const std::optional<QString> options = optionsSummary(field)) {
                auto* line = new SheetElidedLabel(*options, DesignTokens::captionFont, DesignTokens::textTertiary);
                line->setObjectName(QStringLiteral("zad-project-review-options"));
                texts->addWidget(line);
            }
            texts->addStretch(1);
            auto* badge = new SheetBadge(
                typeLabel(field, m_blueprint), SheetBadge::Tone::neutral, DesignTokens::secondaryBackground);
            // The badge's text stands on the name's first baseline; whichever sits higher moves down.
            const qreal shift = badge->baseline() - QFontMetricsF(DesignTokens::bodyFont.font()).ascent();
            texts->setContentsMargins(0, std::max(0, qRound(shift)), 0, 0);
            auto* badgeColumn = column(0);
            badgeColumn->setContentsMargins(0, std::max(0, qRound(-shift)), 0, 0);
            badgeColumn->addWidget(badge);
            badgeColumn->addStretch(1);
            row->addLayout(texts, 1);
            row->addSpacing(8);
            row->addLayout(badgeColumn);
            card->addLayout(row);
        }
        tables->addWidget(panel(card, DesignTokens::appBackground, DesignTokens::border));
    }
    return section;
}

} // namespace zavovoz
