#pragma once
// A real store on a library in a temporary folder, a project of N records with fields of
// several types stored in it and opened, and the grid's host shown on it in a window of
// 1180 by 760 (the default project window). For the grid's widget tests.

#include "Grid/SpreadsheetGridRepresentable.h"
#include "Grid/SpreadsheetGridView.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

namespace zavovoz::testing {

class GridFixture : public ::testing::Test {
public:
    // The fields of every table made here, in column order.
    enum Field { name = 1, amount, due, done, stage, notes };
    static constexpr int fieldCount = 6;
    static QString fieldName(int field);
    static SheetColumnType fieldType(int field);
    // The stored text of a record (0-based) in a field.
    static QString cellText(qint64 record, int field);
    // A table with a header row (the field names) and `records` records.
    static SpreadsheetSheet makeTable(const QString& name, qint64 records);

protected:
    void SetUp() override;
    void TearDown() override;

    // A library project of the given tables (each of `records` records); its id.
    QUuid createProject(qint64 records, const QStringList& tables = { QStringLiteral("Items") });
    // Opens it in the store and waits until its whole workbook and first rows are there.
    void openProject(const QUuid& projectID);
    // createProject and openProject, then the shown grid.
    void showProject(qint64 records, const QStringList& tables = { QStringLiteral("Items") });
    // The host, shown and active in a top-level window of `size`.
    void showGrid(const QSize& size = QSize(1180, 760));

    // Closes the window: the host and its grid go.
    void closeGrid();
    // The shown window.
    QWidget* window() const { return m_window.get(); }

    SpreadsheetGridRepresentable& host() const { return *m_host; }
    SpreadsheetGridView& grid() const { return m_host->grid(); }
    // Runs the event loop until `condition` holds (false after a generous limit).
    static bool waitFor(const std::function<bool()>& condition, int limitMilliseconds = 10000);
    // Runs the event loop until the host has no update pending and the grid has painted.
    void settle();
    // The content point in the middle of a cell (display row and column).
    QPointF cellCentre(qint64 displayRow, qint64 displayColumn);
    QPoint viewportPoint(const QPointF& contentPoint) const;
    // The raw text the active table holds at an actual cell.
    QString storedText(qint64 row, qint64 column) const;
    QString storedText(const QString& table, qint64 row, qint64 column) const;
    // Makes the table of that name active, as the sidebar does.
    void selectTable(const QString& table);
    // Saves the open project and waits until nothing is left unsaved; the path of its file.
    QString savedProjectFile(const QUuid& projectID);

    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;

private:
    std::unique_ptr<QWidget> m_window;
    SpreadsheetGridRepresentable* m_host = nullptr;
};

} // namespace zavovoz::testing
