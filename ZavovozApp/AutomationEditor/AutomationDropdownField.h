#pragma once
// A titled dropdown of tables or fields for the automation editor (an AutomationDropdownBox).
// Its rows start with "none" (no value, the placeholder as title) and then one row per table or
// field in the given order, fields with their type's symbol. The first row whose value equals
// the selection shows, and every row of that value is checked; a selection that matches no row
// (a deleted table's) shows the placeholder, faded, with no row checked. Owned by its Qt
// parent; main thread.

#include "AutomationEditor/AutomationDropdownBox.h"
#include "Model/LinkedRecordFieldOption.h"
#include "Model/LinkedRecordTableOption.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

namespace zavovoz {

struct AutomationDropdownOption {
    QString id; // "none" or the UUID text
    std::optional<QUuid> value;
    QString title;
    std::optional<SheetColumnType> columnType;

    friend bool operator==(const AutomationDropdownOption&, const AutomationDropdownOption&) = default;
};

class AutomationDropdownField : public AutomationDropdownBox {
    Q_OBJECT
public:
    AutomationDropdownField(const QString& title, const QList<AutomationDropdownOption>& options,
        const std::optional<QUuid>& selection, std::optional<int> maxWidth, bool isDisabled, QWidget* parent = nullptr);

    static QList<AutomationDropdownOption> tableOptions(
        const QString& placeholder, const QList<LinkedRecordTableOption>& tables);
    static QList<AutomationDropdownOption> fieldOptions(
        const QString& placeholder, const QList<LinkedRecordFieldOption>& fields);

    const QList<AutomationDropdownOption>& options() const { return m_options; }
    // The value of the row shown; none for the placeholder row.
    std::optional<QUuid> currentValue() const;

signals:
    // The person picked a row (also the placeholder row: no value).
    void selected(const std::optional<QUuid>& value);

private:
    QList<AutomationDropdownOption> m_options;
};

} // namespace zavovoz
