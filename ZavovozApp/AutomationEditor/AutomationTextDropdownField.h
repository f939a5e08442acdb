#pragma once
// A titled dropdown of text values (regions, app requests), in the look of
// AutomationDropdownField. A selection that matches no row shows the placeholder.
// Owned by its Qt parent; main thread.

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;

namespace zavovoz {

struct AutomationTextDropdownOption {
    QString id;
    QString value;
    QString title;

    friend bool operator==(const AutomationTextDropdownOption&, const AutomationTextDropdownOption&) = default;
};

class AutomationTextDropdownField : public QWidget {
    Q_OBJECT
public:
    AutomationTextDropdownField(const QString& title, const QString& placeholder,
        const QList<AutomationTextDropdownOption>& options, const QString& selection, std::optional<int> maxWidth,
        QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_box; }
    // None while the placeholder shows.
    std::optional<QString> currentValue() const;

signals:
    void selected(const QString& value);

private:
    QList<AutomationTextDropdownOption> m_options;
    bool m_showsPlaceholder = false;
    QComboBox* m_box;
};

} // namespace zavovoz
