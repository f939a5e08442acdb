#include "StartScreen/ImportOptionsSheet.h"

#include "DesignSystem/Rows/SheetNavigationRow.h"
#include "StartScreen/StartScreenTheme.h"

#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

ImportOptionsSheet::ImportOptionsSheet(
    std::function<void()> localFileAction, std::function<void()> googleSheetAction, QWidget* parent)
    : StartSheet(QString(), 520, parent)
{
    setWindowTitle(QStringLiteral("Import file"));
    addHeader(QStringLiteral("Import file"), QStringLiteral("Choose where to import data from."));
    auto* choices = new QVBoxLayout;
    choices->setSpacing(8);
    const auto makeChoice = [&](const QString& title, const QString& subtitle, const QString& symbol,
                                const QString& identifier, std::function<void()> action) {
        auto* row = new SheetNavigationRow(title, subtitle, symbol, plum, mutedSurface, this);
        row->setToolTip(title);
        row->setObjectName(identifier);
        connect(row, &QAbstractButton::clicked, this, [this, action] {
            dismiss();
            if (action)
                action();
        });
        choices->addWidget(row);
        return row;
    };
    // This computer, not "your Mac": the text describes the machine it runs on.
    m_localFile = makeChoice(QStringLiteral("CSV or Excel file"),
        QStringLiteral("Select a local spreadsheet from this computer."), QStringLiteral("tray.and.arrow.down"),
        QStringLiteral("start-screen-import-local-file"), std::move(localFileAction));
    m_googleSheet = makeChoice(QStringLiteral("Google Sheet"), QStringLiteral("Paste a shared Google Sheets link."),
        QStringLiteral("link"), QStringLiteral("start-screen-import-google-sheet"), std::move(googleSheetAction));
    sheetLayout()->addLayout(choices);
    addCancelFooter();
}

} // namespace zavovoz
