#include "Grid/CellExpansionTextView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/FontToken.h"

#include <QTextDocument>

namespace zavovoz {

CellExpansionTextView::CellExpansionTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFont(FontToken { 14, QFont::Normal }.font());
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    document()->setDocumentMargin(8);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Cell contents"));
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &CellExpansionTextView::applyColors);
}

void CellExpansionTextView::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, DesignTokens::textPrimary.resolved());
    colors.setColor(QPalette::Highlight, DesignTokens::blue.withOpacity(0.25).resolved());
    colors.setColor(QPalette::HighlightedText, DesignTokens::textPrimary.resolved());
    setPalette(colors);
}

} // namespace zavovoz
