#pragma once
// The grid session of one window: the active cell and range (by address and by record and
// field), the formula bar's text, the workspace half shown, the automation open there, the
// long-edit banner and whether the filter popover is on screen. Observed values notify only on a real change. Owned by
// its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Store/Models/GridSessionValues.h"
#include "Support/ObservableValue.h"
#include <QString>
#include <QUuid>
#include <optional>

#include <QObject>

namespace zavovoz {

class GridSessionModel : public QObject {
    Q_OBJECT
public:
    // Cell A1 selected as a one-cell range, empty formula bar, the data section.
    explicit GridSessionModel(QObject* parent = nullptr);

    const CellAddress& selectedCellAddress() const { return m_selectedCellAddress; }
    void setSelectedCellAddress(const CellAddress& value)
    {
        if (assignIfChanged(m_selectedCellAddress, value))
            emit selectedCellAddressChanged();
    }
    const CellRange& selectedRangeAddress() const { return m_selectedRangeAddress; }
    void setSelectedRangeAddress(const CellRange& value)
    {
        if (assignIfChanged(m_selectedRangeAddress, value))
            emit selectedRangeAddressChanged();
    }
    const std::optional<TableCellKey>& selectedCellKey() const { return m_selectedCellKey; }
    void setSelectedCellKey(const std::optional<TableCellKey>& value)
    {
        if (assignIfChanged(m_selectedCellKey, value))
            emit selectedCellKeyChanged();
    }
    const std::optional<TableCellKey>& selectedRangeStartKey() const { return m_selectedRangeStartKey; }
    void setSelectedRangeStartKey(const std::optional<TableCellKey>& value)
    {
        if (assignIfChanged(m_selectedRangeStartKey, value))
            emit selectedRangeStartKeyChanged();
    }
    const std::optional<TableCellKey>& selectedRangeEndKey() const { return m_selectedRangeEndKey; }
    void setSelectedRangeEndKey(const std::optional<TableCellKey>& value)
    {
        if (assignIfChanged(m_selectedRangeEndKey, value))
            emit selectedRangeEndKeyChanged();
    }
    const QString& formulaText() const { return m_formulaText; }
    void setFormulaText(const QString& value)
    {
        if (assignIfChanged(m_formulaText, value))
            emit formulaTextChanged();
    }
    const SpreadsheetWorkspaceSection& workspaceSection() const { return m_workspaceSection; }
    void setWorkspaceSection(const SpreadsheetWorkspaceSection& value)
    {
        if (assignIfChanged(m_workspaceSection, value))
            emit workspaceSectionChanged();
    }
    const std::optional<QUuid>& selectedAutomationID() const { return m_selectedAutomationID; }
    void setSelectedAutomationID(const std::optional<QUuid>& value)
    {
        if (assignIfChanged(m_selectedAutomationID, value))
            emit selectedAutomationIDChanged();
    }
    const std::optional<BulkTableEditState>& bulkTableEditState() const { return m_bulkTableEditState; }
    void setBulkTableEditState(const std::optional<BulkTableEditState>& value)
    {
        if (assignIfChanged(m_bulkTableEditState, value))
            emit bulkTableEditStateChanged();
    }
    const std::optional<QString>& bulkEditMessage() const { return m_bulkEditMessage; }
    void setBulkEditMessage(const std::optional<QString>& value)
    {
        if (assignIfChanged(m_bulkEditMessage, value))
            emit bulkEditMessageChanged();
    }
    // True exactly while the filter popover is on screen; the grid marks the filtered values.
    bool isFilterEditorPresented() const { return m_isFilterEditorPresented; }
    void setIsFilterEditorPresented(bool value)
    {
        if (assignIfChanged(m_isFilterEditorPresented, value))
            emit isFilterEditorPresentedChanged();
    }

signals:
    void selectedCellAddressChanged();
    void selectedRangeAddressChanged();
    void selectedCellKeyChanged();
    void selectedRangeStartKeyChanged();
    void selectedRangeEndKeyChanged();
    void formulaTextChanged();
    void workspaceSectionChanged();
    void selectedAutomationIDChanged();
    void bulkTableEditStateChanged();
    void bulkEditMessageChanged();
    void isFilterEditorPresentedChanged();

private:
    CellAddress m_selectedCellAddress;
    CellRange m_selectedRangeAddress;
    std::optional<TableCellKey> m_selectedCellKey;
    std::optional<TableCellKey> m_selectedRangeStartKey;
    std::optional<TableCellKey> m_selectedRangeEndKey;
    QString m_formulaText;
    SpreadsheetWorkspaceSection m_workspaceSection = SpreadsheetWorkspaceSection::data;
    std::optional<QUuid> m_selectedAutomationID;
    std::optional<BulkTableEditState> m_bulkTableEditState;
    std::optional<QString> m_bulkEditMessage;
    bool m_isFilterEditorPresented = false;
};

} // namespace zavovoz
