#pragma once
// What the filter and sort popovers share: the rule row's frame (40 points high, 8 points in
// at both ends, on the surface colour with a hairline outline of radius 6), the popover
// header with its help symbol, the 1-point divider and the field picker that lists the given
// columns with their type symbols and titles. Owned by their Qt parent; main thread.

#include "Model/SpreadsheetSheet.h"

#include <QWidget>

class QComboBox;
class QHBoxLayout;

namespace zavovoz {

class ViewRuleRowFrame : public QWidget {
    Q_OBJECT
public:
    explicit ViewRuleRowFrame(QWidget* parent = nullptr);
    QHBoxLayout* row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

class ViewRuleParts {
public:
    ViewRuleParts() = delete;

    // The title in the headline font and the help symbol with its tooltip; padded 24 at the
    // sides, 16 above and 12 below.
    static QWidget* header(const QString& title, const QString& help, QWidget* parent);
    static QWidget* divider(QWidget* parent);
    // A picker of the columns (item data: the column number) as the table names and types them.
    static QComboBox* fieldPicker(int width, const QString& accessibleName, QWidget* parent);
    // Refills the picker when its columns' titles or types changed and selects `column`.
    static void fillFieldPicker(
        QComboBox* picker, const QList<qint64>& columns, const SpreadsheetSheet& table, qint64 column);
    // Selects the entry whose data is `value`, without signals.
    static void selectData(QComboBox* picker, int value);
};

} // namespace zavovoz
