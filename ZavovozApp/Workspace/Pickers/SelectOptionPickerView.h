#pragma once
// The popover that sets one select cell: choose an option (a single select writes at once and
// closes), several (a multiple select collects chips and writes on "Apply"), clear the cell,
// create an option from the searched text, and, after "Edit options", rename, recolour and
// delete the field's options ("Done" writes). It works on copies of the field's options and of
// the cell's choice read once when it is made; every write is one store commit of both, and
// "Cancel" or any other close drops the copies. The cell is the table's, of the record the
// grid's row showed when the picker opened. It closes only through onClose. Owned by the popover that hosts it;
// main thread.

#include "Model/SelectOption.h"
#include "Store/Context/TableCell.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace zavovoz {

class SheetButton;
class SpreadsheetStore;

class SelectOptionPickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pickerWidth = 340;
    static constexpr int listHeight = 240;

    SelectOptionPickerView(
        SpreadsheetStore& store, const TableCell& cell, std::function<void()> onClose, QWidget* parent = nullptr);

    // --- state ---
    const TableCell& cell() const { return m_cell; }
    QString searchText() const;
    void setSearchText(const QString& text);
    const QList<SelectOption>& options() const { return m_options; }
    const QList<QUuid>& selectedIDs() const { return m_selectedIDs; }
    bool isEditingOptions() const { return m_isEditingOptions; }
    std::optional<SelectOptionColorID> newOptionColorID() const { return m_newOptionColorID; }
    void setNewOptionColorID(std::optional<SelectOptionColorID> color);

    // --- derived ---
    bool isMultiple() const;
    QList<SelectOption> selectedOptions() const;
    QList<SelectOption> filteredOptions() const;
    // The search text with commas as spaces, trimmed.
    QString newOptionLabel() const;
    // A new label that no option has (ignoring case and diacritics).
    bool canCreateOption() const;
    bool showsEmptyRow() const;
    // The automatic colour of the option's place; none when no option has the id.
    std::optional<SelectOptionColorID> fallbackColorID(const QUuid& id) const;
    QString title() const;

    // --- actions ---
    void choose(const SelectOption& option);
    void toggle(const SelectOption& option);
    void chooseNoOption();
    void createOption();
    void removeSelectedID(const QUuid& id);
    void clearSelection();
    void beginEditingOptions();
    void deleteOption(const QUuid& id);
    void renameOption(const QUuid& id, const QString& label);
    void recolorOption(const QUuid& id, SelectOptionColorID color);
    void apply();
    void cancel();

    // --- parts, for the hosting grid and tests ---
    QLineEdit* searchField() const { return m_searchField; }
    QWidget* list() const;
    SheetButton* editOptionsButton() const { return m_editOptionsButton; }
    SheetButton* primaryButton() const { return m_primaryButton; }
    SheetButton* cancelButton() const { return m_cancelButton; }
    SheetButton* clearButton() const { return m_clearButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLayout* makeHeader();
    QWidget* makeFooter();
    void commit(const QList<QUuid>& selection);
    void close();
    void focusSearch();
    void rebuild();
    void rebuildChips();
    void rebuildList();
    void rebuildFooter();
    QWidget* makeEditRow(const SelectOption& option);

    SpreadsheetStore& m_store;
    TableCell m_cell;
    std::function<void()> m_onClose;
    QList<SelectOption> m_options;
    QList<QUuid> m_selectedIDs;
    bool m_isEditingOptions = false;
    std::optional<SelectOptionColorID> m_newOptionColorID;
    bool m_isClosed = false;

    QLabel* m_title = nullptr;
    SheetButton* m_editOptionsButton = nullptr;
    QLabel* m_editingLabel = nullptr;
    QScrollArea* m_chipScroll = nullptr;
    QHBoxLayout* m_chips = nullptr;
    QLineEdit* m_searchField = nullptr;
    QScrollArea* m_listScroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_footer = nullptr;
    SheetButton* m_clearButton = nullptr;
    SheetButton* m_cancelButton = nullptr;
    SheetButton* m_primaryButton = nullptr;
};

} // namespace zavovoz
