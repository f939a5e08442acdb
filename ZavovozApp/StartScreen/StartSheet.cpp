#include "StartScreen/StartSheet.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "StartScreen/StartScreenTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

StartSheet::StartSheet(const QString& identifier, int width, QWidget* parent)
    : QDialog(parent)
    , m_layout(new QVBoxLayout(this))
{
    if (!identifier.isEmpty())
        setObjectName(identifier);
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setFixedWidth(width);
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(16);
    // The layout fixes the sheet at its size hint; the strut makes that hint the sheet's width.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_layout->addStrut(width - 48);
    Appearance::repaintOnChange(this);
}

void StartSheet::dismiss() { done(QDialog::Rejected); }

void StartSheet::present() { open(); }

void StartSheet::addHeader(const QString& title, const QString& explanation)
{
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SheetLabel(title, sheetTitleFont, primaryText, this));
    auto* text = new SheetLabel(explanation, bodyFont, secondaryText, this);
    text->setWordWrap(true);
    header->addWidget(text);
    m_layout->addLayout(header);
}

SheetButton* StartSheet::addCancelFooter()
{
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("start-screen-sheet-cancel"));
    connect(cancel, &QAbstractButton::clicked, this, &StartSheet::dismiss);
    footer->addWidget(cancel);
    m_layout->addLayout(footer);
    return cancel;
}

void StartSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background.resolved());
}

} // namespace zavovoz
