#include "StartScreen/StartProjectGroupSection.h"

#include "DesignSystem/Controls/SheetSectionHeader.h"
#include "StartScreen/SavedSpreadsheetsList.h"

#include <QVBoxLayout>

namespace zavovoz {

StartProjectGroupSection::StartProjectGroupSection(const QString& title, const QList<StartScreenItem>& items,
    const std::optional<QUuid>& openingProjectID, ItemAction openAction, ItemAction deleteAction,
    ItemAction retryAction, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("start-screen-project-section-") + title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SheetSectionHeader(title, subtitle(items.size()), this));
    column->addWidget(new SavedSpreadsheetsList(
        items, openingProjectID, std::move(openAction), std::move(deleteAction), std::move(retryAction), this));
}

QString StartProjectGroupSection::subtitle(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" saved");
}

} // namespace zavovoz
