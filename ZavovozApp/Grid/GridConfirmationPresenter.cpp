/*
 * Builds a modal warning from the given texts, blocks until it closes and reports whether the
 * confirming button ended it.
 */
#include "Grid/GridConfirmationPresenter.h"

#include <QMessageBox>
#include <QPushButton>

namespace zavovoz {

bool QMessageBoxConfirmationPresenter::confirm(const GridConfirmation& confirmation, QWidget* parent)
{
    QMessageBox alert(parent);
    alert.setIcon(QMessageBox::Warning);
    alert.setText(confirmation.message);
    alert.setInformativeText(confirmation.informativeText);
    QPushButton* confirming = alert.addButton(confirmation.confirmTitle, QMessageBox::AcceptRole);
    QPushButton* cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(confirming);
    alert.setEscapeButton(cancel);
    alert.exec();
    // With custom buttons exec's result doesn't identify the choice, so the clicked button is
    // compared; Escape counts as Cancel.
    return alert.clickedButton() == confirming;
}

} // namespace zavovoz
