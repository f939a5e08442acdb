#pragma once
// A titled dropdown of text values (regions, app requests, trigger kinds by their raw names),
// an AutomationDropdownBox. The first option whose value equals the selection shows; a
// selection that matches no option shows the placeholder. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationDropdownBox.h"

#include <QList>
#include <QString>
#include <optional>

namespace zavovoz {

struct AutomationTextDropdownOption {
    QString id;
    QString value;
    QString title;
    std::optional<QString> systemImage = std::nullopt;

    friend bool operator==(const AutomationTextDropdownOption&, const AutomationTextDropdownOption&) = default;
};

class AutomationTextDropdownField : public AutomationDropdownBox {
    Q_OBJECT
public:
    AutomationTextDropdownField(const QString& title, const QString& placeholder,
        const QList<AutomationTextDropdownOption>& options, const QString& selection, std::optional<int> maxWidth,
        QWidget* parent = nullptr, bool isDisabled = false);

    // None while the placeholder shows.
    std::optional<QString> currentValue() const;

signals:
    void selected(const QString& value);

private:
    QList<AutomationTextDropdownOption> m_options;
};

} // namespace zavovoz
