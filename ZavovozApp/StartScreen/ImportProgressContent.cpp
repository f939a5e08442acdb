#include "StartScreen/ImportProgressContent.h"

#include "DesignSystem/Controls/SheetProgressBar.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "StartScreen/StartScreenTheme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

namespace {

constexpr int regularSpinnerSize = 32;

} // namespace

ImportProgressContent::ImportProgressContent(const ProjectImportProgress& progress, QWidget* parent)
    : QWidget(parent)
    , m_title(new SheetLabel(QString(), sheetTitleFont, primaryText, this))
    , m_message(new SheetLabel(QString(), bodyFont, secondaryText, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The regular-size indicator, 2 below the title's top.
    auto* spinnerColumn = new QVBoxLayout;
    spinnerColumn->setContentsMargins(0, 2, 0, 0);
    auto* spinner = new SheetProgressSpinner(this);
    spinner->setFixedSize(regularSpinnerSize, regularSpinnerSize);
    spinnerColumn->addWidget(spinner);
    spinnerColumn->addStretch(1);
    row->addLayout(spinnerColumn);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title->setTextFormat(Qt::PlainText);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    m_texts = texts;
    row->addLayout(texts, 1);
    setProgress(progress);
}

QString ImportProgressContent::countsText(const ProjectImportProgress& progress)
{
    // Counts are grouped as the English texts around them read.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (progress.recordCount) {
        return english.toString(progress.recordsWritten) + QStringLiteral(" of ")
            + english.toString(*progress.recordCount) + QStringLiteral(" records written");
    }
    return english.toString(progress.recordsRead) + QStringLiteral(" records read");
}

void ImportProgressContent::setProgress(const ProjectImportProgress& progress)
{
    m_title->setText(progress.title);
    m_message->setText(progress.message);
    const bool determinate = progress.progress.has_value();
    // Made on the first progress that has a share; a progress without one shows only its texts.
    if (determinate && !m_bar) {
        m_bar = new SheetProgressBar(this);
        m_counts = new SheetLabel(QString(), captionFont, secondaryText, this);
        m_counts->setTextFormat(Qt::PlainText);
        m_texts->addSpacing(4);
        m_texts->addWidget(m_bar);
        m_texts->addWidget(m_counts);
    }
    if (m_bar) {
        m_bar->setVisible(determinate);
        m_counts->setVisible(determinate);
        m_bar->setShare(progress.progress.value_or(0));
        m_counts->setText(determinate ? countsText(progress) : QString());
    }
    setAccessibleName(progress.title + QStringLiteral(", ") + progress.message);
}

} // namespace zavovoz
