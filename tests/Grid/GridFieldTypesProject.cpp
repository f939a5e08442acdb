/*
 * Builds in memory the workbook that the grid's field-type tests open: a small People sheet and a
 * Tasks sheet whose columns cover the different field types. The cell texts come from parallel
 * lists indexed by record, mixing ordinary values with empty, unmatched, repeated and overflowing
 * ones. Column settings follow, and then the links from tasks to people. Row 1 of both sheets
 * holds the titles, so record or person index n sits in row n + 2. People is built first because
 * the Tasks options and links need its sheet, field and record ids.
 */
#include "GridFieldTypesProject.h"

#include "Model/Cell.h"
#include "Model/FieldOptions.h"
#include "Model/SheetView.h"

#include <QDateTime>

namespace zavovoz::testing {

namespace {

using Sheet = SpreadsheetSheet;

const QStringList people { QStringLiteral("Ada Lovelace"), QStringLiteral("Grace Hopper"),
    QStringLiteral("Alan Turing"), QStringLiteral("Katherine Johnson"), QString() }; // the last one has no name

// Row count is people plus the header row: five people give rows 1 to 6.
SpreadsheetSheet makePeople()
{
    Sheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Email")));
    for (qsizetype index = 0; index < people.size(); ++index) {
        // A nameless person gets no Name cell, but the Email cell is still written, so the row can
        // be linked to while having nothing to show as its name.
        if (!people.at(index).isEmpty())
            cells.insert(CellAddress(index + 2, 1), Cell::fromRawValue(people.at(index)));
        cells.insert(
            CellAddress(index + 2, 2), Cell::fromRawValue(QStringLiteral("person%1@example.com").arg(index + 1)));
    }
    // Kept in a local because its id is passed twice, in the list of views and as the single id
    // after it; two makeDefault() calls might not agree.
    const SheetView view = SheetView::makeDefault();
    return Sheet(QUuid::createUuid(), QStringLiteral("People"), cells, people.size() + 1, 2, {},
        { { 2, SheetColumnType::email } }, {}, {}, {}, true, { view }, view.id);
}

// The name is appended as it is to both the URL and the storage path, so use names that need no
// escaping. The id is new on each call, while size and time are fixed.
FileAttachment attachment(const QString& name, const QString& type)
{
    return FileAttachment(QUuid::createUuid(), name, QStringLiteral("https://files.example.com/") + name,
        QStringLiteral("attachments/") + name, 24000, type, QDateTime::fromMSecsSinceEpoch(1796000000000));
}

} // namespace

// Sheet, option and attachment ids are created anew on each call, so tests should look things up
// by label or position and not expect ids to match between two workbooks.
Workbook GridFieldTypesProject::workbook()
{
    const Sheet peopleSheet = makePeople();
    // Name and Notes have no entry here; they are the columns left without an explicit type.
    const QMap<qint64, SheetColumnType> types { { amount, SheetColumnType::number }, { due, SheetColumnType::date },
        { email, SheetColumnType::email }, { site, SheetColumnType::url }, { done, SheetColumnType::boolean },
        { stage, SheetColumnType::singleSelect }, { tags, SheetColumnType::multiSelect },
        { total, SheetColumnType::formula }, { owner, SheetColumnType::linkedRecord },
        { ownerEmail, SheetColumnType::lookup }, { notify, SheetColumnType::button }, { files, SheetColumnType::file },
        { created, SheetColumnType::createdAt }, { updated, SheetColumnType::updatedAt } };
    // Order must follow the column numbers, since column n takes title n - 1, and there must be at
    // least fieldCount titles.
    const QStringList titles { QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Due"),
        QStringLiteral("Email"), QStringLiteral("Site"), QStringLiteral("Done"), QStringLiteral("Stage"),
        QStringLiteral("Tags"), QStringLiteral("Total"), QStringLiteral("Owner"), QStringLiteral("Owner email"),
        QStringLiteral("Notify"), QStringLiteral("Files"), QStringLiteral("Created"), QStringLiteral("Updated"),
        QStringLiteral("Notes") };

    Sheet::CellMap cells;
    for (int field = 1; field <= fieldCount; ++field)
        cells.insert(CellAddress(1, field), Cell::fromRawValue(titles.at(field - 1)));
    const QStringList names { QStringLiteral("Write the launch plan"), QStringLiteral("Order the stage lights"),
        QStringLiteral("Book the venue"), QStringLiteral("Print badges"), QStringLiteral("Send invitations"),
        QStringLiteral("Review the budget") };
    // Two entries differ from their option labels only in letter case, one names no option and one
    // is empty. The drawing test probes these by record position, so reordering them breaks it.
    const QStringList stages { QStringLiteral("To do"), QStringLiteral("IN PROGRESS"), QStringLiteral("Done"),
        QStringLiteral("Blocked"), QString(), QStringLiteral("to do") };
    // Record 2 has eight tags to overflow the cell, record 4 repeats one, and several tags have no
    // option defined below.
    const QStringList tagTexts { QStringLiteral("Urgent, Design"), QStringLiteral("Ops"),
        QStringLiteral("Urgent, Ops, Design, Finance, Legal, Travel, Press, Print"), QString(),
        QStringLiteral("Design, Design, Press"), QStringLiteral("Finance") };
    const QStringList checks { QStringLiteral("true"), QStringLiteral("no"), QStringLiteral("Yes"), QStringLiteral("1"),
        QString(), QStringLiteral("checked") };
    // Indexes into people. This one list feeds both the Owner text and the record links, which
    // keeps them in step; it covers no owner, one, several and the nameless person.
    const QList<QList<int>> owners { { 0 }, { 1, 2 }, { 2, 0, 3 }, {}, { 4 }, { 1 } };
    for (qint64 record = 0; record < recordCount; ++record) {
        const qint64 row = record + 2;
        // Empty text inserts no cell at all, so an empty list entry means a missing cell, not a
        // blank one.
        const auto put = [&](int field, const QString& text) {
            if (!text.isEmpty())
                cells.insert(CellAddress(row, field), Cell::fromRawValue(text));
        };
        put(name, names.at(record));
        put(amount, QString::number(double(record + 1) * 125.5));
        // Padded to two digits: record 0 falls on the 18th and record 5 on the 23rd.
        put(due, QStringLiteral("2026-12-%1").arg(record + 18, 2, 10, QLatin1Char('0')));
        put(email, QStringLiteral("team%1@example.com").arg(record + 1));
        put(site, QStringLiteral("https://example.com/task/%1").arg(record + 1));
        put(done, checks.at(record));
        put(stage, stages.at(record));
        put(tags, tagTexts.at(record));
        // A formula's result, and an error for the record that divides by zero.
        const QString formula = record == 3 ? QStringLiteral("=B%1/0").arg(row) : QStringLiteral("=B%1*2").arg(row);
        // The result is stored beside the formula and must agree with it: Amount is (record + 1) *
        // 125.5, so its double is (record + 1) * 251. Record 1 has 251 in B3 and 502 here.
        cells.insert(CellAddress(row, total),
            Cell(formula, record == 3 ? QStringLiteral("#DIV/0!") : QString::number(double(record + 1) * 251)));
        QStringList ownerNames;
        // The placeholder keeps the nameless person visible in the text; record 4, whose only
        // owner has no name, would otherwise have an empty Owner cell.
        for (const int person : owners.at(record))
            ownerNames.append(people.at(person).isEmpty() ? QStringLiteral("Unnamed record") : people.at(person));
        put(owner, ownerNames.join(QStringLiteral(", ")));
        // The day is one digit after a literal 0, which holds for up to nine records.
        put(created, QStringLiteral("2026-12-0%1 09:30").arg(record + 1));
        put(updated, QStringLiteral("2026-12-1%1 16:05").arg(record));
        if (record == 1)
            put(notes, QStringLiteral("Ask the supplier for a quote\nand a delivery date"));
    }
    // Text and attachments are set separately: the text names two files, while the list carries
    // three.
    Cell withFiles = Cell::fromRawValue(QStringLiteral("floor-plan.pdf, stage-photo.jpg"));
    withFiles.setAttachments(
        QList<FileAttachment> { attachment(QStringLiteral("floor-plan.pdf"), QStringLiteral("application/pdf")),
            attachment(QStringLiteral("stage-photo.jpg"), QStringLiteral("image/jpeg")),
            attachment(QStringLiteral("budget.xlsx"), QStringLiteral("application/vnd.ms-excel")) });
    cells.insert(CellAddress(2, files), withFiles);
    Cell oneFile = Cell::fromRawValue(QStringLiteral("badge-template.svg"));
    oneFile.setAttachments(
        QList<FileAttachment> { attachment(QStringLiteral("badge-template.svg"), QStringLiteral("image/svg+xml")) });
    // Row 5 is record 3. The remaining records have no files, and the drawing test relies on
    // record 1 being empty.
    cells.insert(CellAddress(5, files), oneFile);

    QMap<qint64, FieldOptions> options;
    FieldOptions stageOptions;
    stageOptions.select
        = SelectFieldOptions({ SelectOption(QUuid::createUuid(), QStringLiteral("To do"), SelectOptionColorID::gray),
            SelectOption(QUuid::createUuid(), QStringLiteral("In progress"), SelectOptionColorID::blue),
            SelectOption(QUuid::createUuid(), QStringLiteral("Done"), SelectOptionColorID::green) });
    options.insert(stage, stageOptions);
    FieldOptions tagOptions;
    // The last option is given no colour, unlike the other three.
    tagOptions.select
        = SelectFieldOptions({ SelectOption(QUuid::createUuid(), QStringLiteral("Urgent"), SelectOptionColorID::coral),
            SelectOption(QUuid::createUuid(), QStringLiteral("Design"), SelectOptionColorID::plum),
            SelectOption(QUuid::createUuid(), QStringLiteral("Ops"), SelectOptionColorID::yellow),
            SelectOption(QUuid::createUuid(), QStringLiteral("Finance")) });
    options.insert(tags, tagOptions);
    FieldOptions linkOptions;
    // Ties the column to the People sheet by id, with its Name column as the field passed last.
    linkOptions.linkedRecord = LinkedRecordFieldOptions(peopleSheet.id(), std::nullopt, true, peopleSheet.fieldID(1));
    options.insert(owner, linkOptions);
    FieldOptions buttonOptions;
    buttonOptions.button = ButtonFieldOptions(ButtonFieldAction::sendEmail, QStringLiteral("Send update"), std::nullopt,
        {}, QStringLiteral("Update"), QStringLiteral("Here is the latest."));
    options.insert(notify, buttonOptions);

    const SheetView view = SheetView::makeDefault();
    Sheet tasks(QUuid::createUuid(), QStringLiteral("Tasks"), cells, recordCount + 1, fieldCount, {}, types, {}, {},
        options, true, { view }, view.id);
    // The lookup refers to the Owner column by its field id, which can be read only once the sheet
    // exists, so its options are added to a copy of the map and set afterwards.
    FieldOptions lookupOptions;
    lookupOptions.lookup = LookupFieldOptions(tasks.fieldID(owner), peopleSheet.fieldID(2));
    QMap<qint64, FieldOptions> withLookup = tasks.fieldOptions();
    withLookup.insert(ownerEmail, lookupOptions);
    tasks.setFieldOptions(withLookup);

    QList<WorkbookRecordLink> links;
    for (qint64 record = 0; record < recordCount; ++record) {
        QList<QUuid> targets;
        // The optional ids are dereferenced unchecked, so each index in owners must have a row in
        // People: index 4 is row 6, the last one.
        for (const int person : owners.at(record))
            targets.append(*peopleSheet.recordID(person + 2));
        // Record 3 has no owners and so gets no link entry, matching its missing Owner cell.
        if (!targets.isEmpty())
            links.append({ *tasks.recordID(record + 2), *tasks.fieldID(owner), targets });
    }
    // The sheets passed here must be the same ones the ids were read from, or the links and lookup
    // would point at nothing.
    return Workbook(1, QStringLiteral("Event launch"), { peopleSheet, tasks }, 1, {}, links);
}

} // namespace zavovoz::testing
