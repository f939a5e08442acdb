#include "Workspace/Calendar/CalendarSetupSheet.h"

#include "Workspace/Calendar/CalendarSetupView.h"

#include <QVBoxLayout>

namespace zavovoz {

CalendarSetupSheet::CalendarSetupSheet(SpreadsheetStore& store, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("calendar-setup-sheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Set up Calendar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new CalendarSetupView(
        store, CalendarSetupView::Mode::newView, [this] { accept(); }, [this] { reject(); }, this);
    column->addWidget(m_view);
    column->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace zavovoz
