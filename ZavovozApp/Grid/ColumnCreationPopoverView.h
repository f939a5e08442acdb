#pragma once
// The new-column popover: asks for the name and the field type of a column about to be added
// and hands both to onCreate (the name trimmed); Cancel calls onCancel. It calls no store
// operation and does not close itself. Create is offered only while the trimmed name is not
// empty; Return in the name field creates too. The name field takes the focus when the view
// comes on screen. Owned by the popover that hosts it; main thread only.

#include "Model/SheetColumnType.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;

namespace zavovoz {

class SheetButton;

class ColumnCreationPopoverView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 340;

    // `columnType` starts as text, also when text is not among the types offered.
    ColumnCreationPopoverView(QList<SheetColumnType> availableTypes,
        std::function<void(const QString& name, SheetColumnType type)> onCreate, std::function<void()> onCancel,
        QWidget* parent = nullptr);

    const QList<SheetColumnType>& availableTypes() const { return m_availableTypes; }
    QString columnName() const;
    SheetColumnType columnType() const { return m_columnType; }
    void setColumnType(SheetColumnType type);
    // The trimmed name is not empty.
    bool canCreate() const;
    // onCreate with the trimmed name and the type, when canCreate().
    void create();

    QLineEdit* nameField() const { return m_nameField; }
    QComboBox* typePicker() const { return m_typePicker; }
    SheetButton* createButton() const { return m_createButton; }
    SheetButton* cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateCreateButton();

    QList<SheetColumnType> m_availableTypes;
    std::function<void(const QString&, SheetColumnType)> m_onCreate;
    std::function<void()> m_onCancel;
    SheetColumnType m_columnType = SheetColumnType::text;
    QLineEdit* m_nameField;
    QComboBox* m_typePicker;
    SheetButton* m_createButton;
    SheetButton* m_cancelButton;
};

} // namespace zavovoz
