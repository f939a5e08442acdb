#include "DesignSystem/Json/JSONResponseExplorer.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HoverAnimation.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace zavovoz {

namespace {

using Role = JSONResponseExplorerOutline::Role;

ColorToken roleColor(Role role)
{
    switch (role) {
    case Role::primary:
        return DesignTokens::textPrimary;
    case Role::secondary:
        return DesignTokens::textSecondary;
    case Role::tertiary:
        return DesignTokens::textTertiary;
    case Role::key:
        return DesignTokens::plum;
    case Role::string:
        return DesignTokens::green;
    case Role::number:
        return DesignTokens::tintBlue;
    case Role::boolean:
        return DesignTokens::tintAmber;
    }
    return DesignTokens::textPrimary;
}

QString richText(const QList<JSONResponseExplorerOutline::Run>& runs)
{
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const auto& run : runs) {
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(roleColor(run.role).resolved().name(QColor::HexArgb), run.text.toHtmlEscaped());
    }
    return html + QStringLiteral("</span>");
}

class FoldButton : public QAbstractButton {
public:
    FoldButton(bool expanded, QWidget* parent)
        : QAbstractButton(parent)
        , m_expanded(expanded)
    {
        setFixedSize(14, 18);
        setFocusPolicy(Qt::TabFocus);
        setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
        setAccessibleName(expanded ? QStringLiteral("Collapse JSON node") : QStringLiteral("Expand JSON node"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        SymbolTable::paint(painter, rect(), m_expanded ? u"chevron.down" : u"chevron.right",
            DesignTokens::textTertiary.resolved(), DesignTokens::captionFont.size);
    }

private:
    bool m_expanded;
};

// A row of a container lights up under the pointer; scalar rows never do.
class ExplorerRow : public QWidget {
public:
    ExplorerRow(bool highlights, QWidget* parent)
        : QWidget(parent)
        , m_hover(highlights ? new HoverAnimation(this, HoverAnimation::Turns::withPointer) : nullptr)
    {
        setAttribute(Qt::WA_Hover, highlights);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_hover || m_hover->progress() <= 0)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), m_hover->fill());
    }

private:
    HoverAnimation* m_hover;
};

} // namespace

JSONResponseExplorer::JSONResponseExplorer(const JSONResponseExplorerNode& root, const QString& source, QWidget* parent)
    : QWidget(parent)
    , m_outline(root)
    , m_source(source)
    , m_copy(new SheetButton(SheetButtonVariant::icon))
    , m_tree(new QWidget)
    , m_treeLayout(new QVBoxLayout(m_tree))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(
        new SheetLabel(QStringLiteral("JSON Response"), DesignTokens::captionFont, DesignTokens::textSecondary));
    header->addStretch(1);
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    m_copy->setToolTip(QStringLiteral("Copy JSON response"));
    m_copy->setAccessibleName(QStringLiteral("Copy JSON response"));
    connect(m_copy, &QAbstractButton::clicked, this, &JSONResponseExplorer::copySource);
    header->addWidget(m_copy);
    layout->addLayout(header);
    m_treeLayout->setContentsMargins(0, 0, 0, 0);
    m_treeLayout->setSpacing(0);
    layout->addWidget(m_tree);
    layout->addStretch(1);
    rebuildRows();
    connect(&Appearance::instance(), &Appearance::changed, this, &JSONResponseExplorer::rebuildRows);
}

void JSONResponseExplorer::copySource() const { QGuiApplication::clipboard()->setText(m_source); }

QFont JSONResponseExplorer::codeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QScreen* screen = QGuiApplication::primaryScreen();
    font.setPointSizeF(12.5 * 72.0 / (screen ? screen->logicalDotsPerInchY() : 96.0));
    font.setWeight(QFont::Normal);
    return font;
}

void JSONResponseExplorer::rebuildRows()
{
    for (QWidget* row : m_rows)
        row->deleteLater();
    m_rows.clear();
    for (const auto& row : m_outline.rows()) {
        QWidget* widget = makeRow(row);
        m_treeLayout->addWidget(widget);
        m_rows.append(widget);
    }
}

QWidget* JSONResponseExplorer::makeRow(const JSONResponseExplorerOutline::Row& row)
{
    const bool isContainer = row.node && row.node->isContainer();
    auto* widget = new ExplorerRow(isContainer, m_tree);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 2, 4, 2);
    layout->setSpacing(4);
    layout->setAlignment(Qt::AlignTop);
    layout->addSpacing(row.depth * 16);
    if (isContainer) {
        auto* fold = new FoldButton(row.isExpanded, widget);
        const JSONResponseExplorerNode* node = row.node;
        const int depth = row.depth;
        // The rows are rebuilt after the click has been handled, not inside it.
        connect(fold, &QAbstractButton::clicked, this, [this, node, depth] {
            m_outline.toggle(*node, depth);
            QTimer::singleShot(0, this, &JSONResponseExplorer::rebuildRows);
        });
        layout->addWidget(fold, 0, Qt::AlignTop);
    } else {
        // The same 14 by 18 slot, empty, so every row is as high as one with a fold button.
        auto* slot = new QWidget(widget);
        slot->setFixedSize(14, 18);
        layout->addWidget(slot, 0, Qt::AlignTop);
    }
    auto* text = new QLabel(richText(row.runs), widget);
    text->setTextFormat(Qt::RichText);
    text->setFont(codeFont());
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAccessibleName(row.text());
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(text, 1);
    return widget;
}

} // namespace zavovoz
