#pragma once
// The grid's confirmation alerts (deleting rows or columns): a warning with a message, an
// informative text, the confirming button first and "Cancel" second. The grid asks through
// this interface so that tests answer without a modal loop; QMessageBoxConfirmationPresenter
// shows the real alert. Main thread only.

#include <QString>

class QWidget;

namespace zavovoz {

struct GridConfirmation {
    QString message;
    QString informativeText;
    QString confirmTitle; // "Delete"
    friend bool operator==(const GridConfirmation&, const GridConfirmation&) = default;
};

class GridConfirmationPresenter {
public:
    virtual ~GridConfirmationPresenter() = default;
    // True only when the user chose the confirming button.
    virtual bool confirm(const GridConfirmation& confirmation, QWidget* parent) = 0;
};

class QMessageBoxConfirmationPresenter final : public GridConfirmationPresenter {
public:
    bool confirm(const GridConfirmation& confirmation, QWidget* parent) override;
};

} // namespace zavovoz
