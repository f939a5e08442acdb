#pragma once
// What the filter and sort popovers share: the rule row's frame (40 points high, 8 points in
// at both ends, on the surface colour with a hairline outline of radius 6), the popover
// header with its help symbol, the 1-point divider, the body that lists the rule rows, the
// rows' remove buttons and the field picker that lists the given columns with their type
// symbols and titles. Owned by their Qt parent; main thread.

#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

class QComboBox;
class QHBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetInlineHint;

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

    // The texts of a rule popover: its header, the line above the rules and the hint shown
    // while there are none.
    struct PopoverTexts {
        QString title;
        QString help;
        QString intro;
        QString empty;
    };
    // The parts of a rule popover's body that change as the rules do.
    struct PopoverBody {
        SheetInlineHint* empty;
        QWidget* ruleList;
        QVBoxLayout* rules;
    };
    // Lays out `popover`: the header and divider, then, 24 points in, the intro, the hint, the
    // rule rows 8 points apart and `buttons` in a row on the left.
    static PopoverBody popoverBody(QWidget* popover, const PopoverTexts& texts, const QList<QWidget*>& buttons);
    // The frame of `editor`'s row, on the left of it, with `lead` as its first word.
    static ViewRuleRowFrame* ruleRow(QWidget* editor, const QString& lead);
    // The trash button that ends a rule row; `title` is its tooltip and name.
    static SheetButton* removeButton(const QString& title, QWidget* parent);
    // A picker of the columns (item data: the column number) as the table names and types them.
    static QComboBox* fieldPicker(int width, const QString& accessibleName, QWidget* parent);
    // Refills the picker when its columns' titles or types changed and selects `column`.
    static void fillFieldPicker(
        QComboBox* picker, const QList<qint64>& columns, const SpreadsheetSheet& table, qint64 column);
    // Selects the entry whose data is `value`, without signals.
    static void selectData(QComboBox* picker, int value);

    // The editors in the rules' order.
    template <typename Editor>
    static QList<Editor*> inOrder(const QList<QUuid>& order, const QHash<QUuid, Editor*>& editors)
    {
        QList<Editor*> ordered;
        for (const QUuid& id : order)
            ordered.append(editors.value(id));
        return ordered;
    }

    // Brings the rule rows (keyed by rule id, shown in `order` in `layout`) to `rules`: a row
    // kept and updated in place while its rule stays (so its field keeps the focus while the
    // person types), made by `make` for a new rule. Returns whether the order changed.
    template <typename Editor, typename Rule, typename Make>
    static bool reconcileRows(
        const QList<Rule>& rules, QHash<QUuid, Editor*>& editors, QList<QUuid>& order, QVBoxLayout* layout, Make make)
    {
        QList<QUuid> nextOrder;
        QHash<QUuid, Editor*> kept;
        for (const Rule& rule : rules) {
            // A rule that repeats an id (only a damaged file holds one) shows once.
            if (kept.contains(rule.id))
                continue;
            Editor* editor = editors.take(rule.id);
            if (editor)
                editor->setRule(rule);
            else
                editor = make(rule);
            kept.insert(rule.id, editor);
            nextOrder.append(rule.id);
        }
        // What is left was removed; a row must not go while its own button is handling the click.
        for (Editor* gone : std::as_const(editors)) {
            gone->hide();
            gone->deleteLater();
        }
        editors = kept;
        const bool reordered = nextOrder != order;
        order = nextOrder;
        if (reordered) {
            for (const QUuid& id : order) {
                layout->removeWidget(editors.value(id));
                layout->addWidget(editors.value(id));
            }
        }
        return reordered;
    }
};

} // namespace zavovoz
