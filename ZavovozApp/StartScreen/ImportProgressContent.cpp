#include "StartScreen/ImportProgressContent.h"

#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "StartScreen/StartScreenTheme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

ImportProgressContent::ImportProgressContent(const ProjectImportProgress& progress, QWidget* parent)
    : QWidget(parent)
    , m_title(new SheetLabel(QString(), sheetTitleFont, primaryText, this))
    , m_message(new SheetLabel(QString(), bodyFont, secondaryText, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* spinner = new SheetProgressSpinner(this);
    row->addWidget(spinner, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title->setTextFormat(Qt::PlainText);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    setProgress(progress);
}

void ImportProgressContent::setProgress(const ProjectImportProgress& progress)
{
    m_title->setText(progress.title);
    m_message->setText(progress.message);
    setAccessibleName(progress.title + QStringLiteral(", ") + progress.message);
}

} // namespace zavovoz
