#pragma once
// The views, automations, links and sample people of a built-in template's project put into
// words that read like the template's description, so that each template's suite compares
// them with a short expected text; identifiers appear by the names of what they name.

#include "TemplateChecks.h"

#include "Model/SeededProjectTemplate.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace zavovoz::testing {

enum class OpenedBy { creatingRepository, secondRepository };
// "AsCreated" or "Reopened", in test names and messages.
void PrintTo(OpenedBy openedBy, std::ostream* out);

// A seeded template created through the built-in templates in a temporary library, then
// opened by the repository that created it or by a second repository on the same library
// file, as the parameter says.
class SeededTemplateProjectTest : public ::testing::TestWithParam<OpenedBy> {
protected:
    explicit SeededTemplateProjectTest(SeededProjectTemplate seededTemplate)
        : m_template(seededTemplate)
    {
    }
    void SetUp() override;

    const ProjectRepository& reader() const { return second ? *second : *repository; }
    QStringList tableNames() const;
    // describeLinks on the opened project.
    QStringList links(const QString& table, qint64 column) const;
    // Each of these tables has the one default grid "All" and opens on it.
    void expectOnlyTheDefaultView(const QStringList& tables) const;

    TemplateLibrary library;
    std::unique_ptr<ProjectRepository> repository;
    std::unique_ptr<ProjectRepository> second; // null: the creating repository reads
    QUuid projectID;
    Workbook workbook;

private:
    SeededProjectTemplate m_template;
};

// The suite of one template: `using ContentCalendarTemplateTest = SeededTemplateTest<...>;`.
template <SeededProjectTemplate seededTemplate> class SeededTemplateTest : public SeededTemplateProjectTest {
protected:
    SeededTemplateTest()
        : SeededTemplateProjectTest(seededTemplate)
    {
    }
};

// "AsCreated" and "Reopened", for the instantiations' test names.
std::string openedByName(const ::testing::TestParamInfo<OpenedBy>& info);

// expectFreshIdentifiers for the seeded template, whose project holds at least four full tables.
void expectCreationsShareNoIdentifier(SeededProjectTemplate seededTemplate);

// One line per view in order: name, type, "default" and every setting that differs from a
// plain view ("sort Stock ascending", "group Status", "cards SKU, Category", "start Target
// date", "colour Status", "hidden 3", ...), joined by " | ".
QStringList describeViews(const Workbook& workbook, const SpreadsheetSheet& table);
// One line per link, lookup and button field in column order: "Owner: link to People, one,
// back through Content items, shows Name", "Lead time days: lookup Supplier, shows
// Suppliers.Lead time days", "Create PO: button sendSMS Create PO".
QStringList describeFieldSettings(const Workbook& workbook, const SpreadsheetSheet& table);
// The name of the view the table opens on.
QString activeViewName(const SpreadsheetSheet& table);
// The texts of `column` of the records a grid view shows, in its order (its filters and sorts
// applied).
QStringList viewRecordNames(const SpreadsheetSheet& table, const QString& viewName, qint64 column = 1);

// One line per automation in order: "name | enabled | trigger kind on Table[ button Field]",
// then one line per condition ("  if Field operation value") and per step
// ("  1 kind [Table.Field]: template", create-record values as "    Field = template").
// Field tokens read "{{field:Name}}" (a field of another table than the trigger's as
// "Table.Name"), output tokens "{{action:step N:response}}".
QStringList describeAutomations(const Workbook& workbook);
// The settings every template step and trigger shares: selected, the local model, a plain GET
// and no app settings, no watched fields, the single step equal to the first, no schedule,
// order as listed. Each departure fails the test.
void expectCommonAutomationSettings(const Workbook& workbook);

// The stored forward or inverse list of every record of `table` that holds one, as
// "record: target, target", in record order.
QStringList describeLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook,
    const QString& table, qint64 column);

} // namespace zavovoz::testing
