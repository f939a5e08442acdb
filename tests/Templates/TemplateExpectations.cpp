#include "TemplateExpectations.h"

#include "Support/UuidText.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zavovoz::testing {

namespace {

// A field that cannot be resolved becomes a null identifier, after columnNamed has already
// reported the missing name.
QUuid fieldNamed(const SpreadsheetSheet& table, const QString& name)
{
    return table.fieldID(columnNamed(table, name)).value_or(QUuid());
}

// An empty name means the setting must be unset. A name that is given but not found yields an
// optional holding a null identifier, which differs from nullopt, so a misspelt field cannot pass
// as an unset one.
std::optional<QUuid> optionalField(const SpreadsheetSheet& table, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    return fieldNamed(table, name);
}

std::optional<QUuid> optionalTable(const Workbook& workbook, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    return tableNamed(workbook, name).id();
}

// Keeps the order and any repeats of the names, so comparing the result with a stored list checks
// its order too.
QList<QUuid> fieldsNamed(const SpreadsheetSheet& table, const QStringList& names)
{
    QList<QUuid> ids;
    for (const QString& name : names)
        ids.append(fieldNamed(table, name));
    return ids;
}

// "{Name}" becomes the token of the trigger table's field, "{answer}" the first step's answer.
QString expandTemplate(const QString& text, const SpreadsheetSheet& triggerTable, const QUuid& firstStepID)
{
    // Needs at least one character that is not a brace between the braces, so "{}" stays as
    // literal text.
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]+)\\}"));
    QString expanded;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        // Copies the literal text since the previous placeholder. For "Hi {Name}!" the match
        // starts at 3 and ends at 9: "Hi " is copied, the token is added, and the return statement
        // appends "!" from position 9.
        expanded += text.mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        // "answer" is tested before any field lookup, so a trigger table field with exactly that
        // name cannot be reached through a placeholder.
        expanded += name == QLatin1String("answer")
            ? QStringLiteral("{{action:") + UuidText::format(firstStepID) + QStringLiteral(":response}}")
            : fieldToken(triggerTable, columnNamed(triggerTable, name));
        from = match.capturedEnd();
    }
    return expanded + text.mid(from);
}

const SpreadsheetSheet& tableWithID(const Workbook& workbook, const std::optional<QUuid>& id)
{
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        // An empty optional equals no identifier, so a missing id runs through the loop to the
        // failure below.
        if (table.id() == id)
            return table;
    }
    ADD_FAILURE() << "no table with the link's target id";
    // Static because the function returns a reference, which has to outlive the call.
    static const SpreadsheetSheet none;
    return none;
}

void expectStep(const Workbook& workbook, const AutomationAction& step, const ExpectedStep& expected,
    const SpreadsheetSheet& triggerTable, const QUuid& firstStepID)
{
    EXPECT_EQ(step.kind, expected.kind);
    EXPECT_FALSE(step.id.isNull());
    EXPECT_EQ(step.targetTableID, optionalTable(workbook, expected.targetTable));
    // A step that names no table has its field names looked up in the trigger's table, while the
    // check above still requires its stored target table to be unset.
    const SpreadsheetSheet& target
        = expected.targetTable.isEmpty() ? triggerTable : tableNamed(workbook, expected.targetTable);
    EXPECT_EQ(step.targetFieldID, optionalField(target, expected.targetField));
    EXPECT_EQ(step.targetRecordLinkFieldID, std::nullopt);
    EXPECT_EQ(step.valueTemplate, expandTemplate(expected.valueTemplate, triggerTable, firstStepID));
    // On a mismatch this leaves expectStep before the loop can index past the shorter list; the
    // HTTP and app checks below are then skipped for this step.
    ASSERT_EQ(step.createRecordMappings.size(), expected.mappings.size());
    for (qsizetype i = 0; i < expected.mappings.size(); ++i) {
        const AutomationCreateRecordFieldMapping& mapping = step.createRecordMappings[i];
        EXPECT_FALSE(mapping.id.isNull());
        EXPECT_EQ(mapping.targetFieldID, fieldNamed(target, expected.mappings[i].first)) << "mapping " << i;
        // Two tables are in play: the mapping's field belongs to the target table, but
        // placeholders in its template name fields of the trigger table.
        EXPECT_EQ(mapping.valueTemplate, expandTemplate(expected.mappings[i].second, triggerTable, firstStepID))
            << "mapping " << i;
    }
    // These checks apply to every step whatever its kind, so a template step with another method,
    // a header or an app setting fails here.
    EXPECT_EQ(step.httpMethod, AutomationHTTPMethod::get);
    EXPECT_TRUE(step.httpHeaders.isEmpty());
    EXPECT_TRUE(step.httpQueryParameters.isEmpty());
    EXPECT_TRUE(step.httpBodyTemplate.isEmpty());
    EXPECT_TRUE(step.appID.isEmpty() && step.appActionID.isEmpty() && step.appConnectionID.isEmpty());
    EXPECT_TRUE(step.appInputValues.isEmpty());
}

bool isReservedExampleDomain(const QString& domain)
{
    for (const char* reserved : { "example.com", "example.org", "example.net", "example" }) {
        const QString name = QLatin1String(reserved);
        // The dot in front of the suffix limits matches to real subdomains: "shop.example.com"
        // passes, "myexample.com" does not. The comparison is case-sensitive.
        if (domain == name || domain.endsWith(u'.' + name))
            return true;
    }
    return false;
}

} // namespace

qint64 columnNamed(const SpreadsheetSheet& table, const QString& name)
{
    // Columns count from 1, which leaves 0 free to mean "not found". If two fields share a name,
    // the leftmost is taken.
    for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
        if (table.fieldName(column) == name)
            return column;
    }
    ADD_FAILURE() << table.name().toStdString() << " has no field " << name.toStdString();
    return 0;
}

void expectLinkFields(const Workbook& workbook, const QList<ExpectedLinkField>& expected)
{
    for (const ExpectedLinkField& link : expected) {
        SCOPED_TRACE((link.table + u' ' + link.field).toStdString());
        const SpreadsheetSheet& table = tableNamed(workbook, link.table);
        const SpreadsheetSheet& target = tableNamed(workbook, link.target);
        const qint64 column = columnNamed(table, link.field);
        EXPECT_EQ(table.columnType(column), SheetColumnType::linkedRecord);
        const FieldOptions options = table.fieldOptions().value(column);
        const LinkedRecordFieldOptions wanted(
            target.id(), fieldNamed(target, link.inverseField), link.multiple, target.fieldID(1));
        // Compares the whole options value, so a field that also carries another kind of option
        // fails as well.
        EXPECT_EQ(options, FieldOptions(wanted, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    }
}

void expectButtons(const Workbook& workbook, const QList<ExpectedButton>& expected)
{
    for (const ExpectedButton& button : expected) {
        SCOPED_TRACE((button.table + u' ' + button.field).toStdString());
        const SpreadsheetSheet& table = tableNamed(workbook, button.table);
        const qint64 column = columnNamed(table, button.field);
        EXPECT_EQ(table.columnType(column), SheetColumnType::button);
        const ButtonFieldOptions wanted(ButtonFieldAction::sendSMS, button.label, std::nullopt, {}, {}, {});
        EXPECT_EQ(table.fieldOptions().value(column),
            FieldOptions(std::nullopt, std::nullopt, wanted, std::nullopt, std::nullopt));
    }
}

void expectViews(const SpreadsheetSheet& table, const QList<ExpectedView>& expected, const QString& activeView)
{
    SCOPED_TRACE(table.name().toStdString());
    ASSERT_EQ(table.views().size(), expected.size());
    std::optional<QUuid> activeID;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const SheetView& view = table.views()[i];
        const ExpectedView& wanted = expected[i];
        SCOPED_TRACE(wanted.name.toStdString());
        // Remembers the identifier of the stored view that bears the active name, since the table
        // records its active view by identifier.
        if (view.name == activeView)
            activeID = view.id;
        EXPECT_EQ(view.name, wanted.name);
        EXPECT_EQ(view.type, wanted.type);
        EXPECT_EQ(view.isDefault, wanted.isDefault);
        QList<QUuid> sortFields;
        for (const ViewSortRule& sort : view.sorts) {
            // Sort rules refer to columns by number, so they are turned into field identifiers to
            // be comparable with the names' identifiers.
            sortFields.append(table.fieldID(sort.column).value_or(QUuid()));
            EXPECT_EQ(sort.direction, ViewSortDirection::ascending);
        }
        EXPECT_EQ(sortFields, fieldsNamed(table, wanted.ascendingSorts));
        EXPECT_EQ(view.calendar.startDateFieldID, optionalField(table, wanted.calendarStart));
        EXPECT_EQ(view.calendar.endDateFieldID, std::nullopt);
        EXPECT_EQ(view.calendar.colorFieldID, optionalField(table, wanted.calendarColor));
        EXPECT_EQ(view.calendar.visibleFieldIDs, fieldsNamed(table, wanted.calendarFields));
        EXPECT_EQ(view.kanban.groupFieldID, optionalField(table, wanted.kanbanGroup));
        EXPECT_EQ(view.kanban.visibleFieldIDs, fieldsNamed(table, wanted.kanbanFields));
        EXPECT_TRUE(view.kanban.hiddenOptionIDs.isEmpty());
        EXPECT_EQ(view.gallery, GalleryViewConfiguration());
        EXPECT_TRUE(view.filters.isEmpty() && view.hiddenColumns.isEmpty() && view.columnOrder.isEmpty());
        EXPECT_TRUE(view.columnWidths.isEmpty() && view.searchText.isEmpty());
        EXPECT_EQ(view.frozenColumnCount, 0);
        EXPECT_EQ(view.rowDensity, 1.0);
    }
    // Stops here when no view bears the name, so that an empty optional is not compared with the
    // table's active view.
    ASSERT_TRUE(activeID.has_value()) << "no view " << activeView.toStdString();
    EXPECT_EQ(table.activeViewID(), activeID);
}

void expectAutomationSetups(const Workbook& workbook, const QList<ExpectedAutomationSetup>& expected)
{
    // Reduces each setup to the outline expectAutomations takes, with just the kinds of its steps;
    // the loop further down checks the details.
    QList<ExpectedAutomation> outlines;
    for (const ExpectedAutomationSetup& wanted : expected) {
        ExpectedAutomation outline { wanted.name, wanted.enabled, wanted.trigger, wanted.table, {} };
        for (const ExpectedStep& step : wanted.steps)
            outline.steps.append(step.kind);
        outlines.append(outline);
    }
    expectAutomations(workbook, outlines);
    // Needed even after expectAutomations, because a failure inside that call does not end this
    // function and the loop indexes the stored automations.
    ASSERT_EQ(workbook.automations().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Automation& automation = workbook.automations()[i];
        const ExpectedAutomationSetup& wanted = expected[i];
        SCOPED_TRACE(wanted.name.toStdString());
        const SpreadsheetSheet& table = tableNamed(workbook, wanted.table);
        EXPECT_TRUE(automation.testOutputs.isEmpty());
        EXPECT_EQ(automation.trigger.fieldID, optionalField(table, wanted.buttonField));
        QList<ExpectedCondition> conditions;
        for (const ExpectedNamedCondition& condition : wanted.conditions)
            conditions.append({ fieldNamed(table, condition.field), condition.operation, condition.value });
        expectConditions(automation, conditions);
        // Besides guarding the index, equal sizes ensure that first() below is called only when
        // the automation has a step.
        ASSERT_EQ(automation.actions.size(), wanted.steps.size());
        for (qsizetype s = 0; s < wanted.steps.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s));
            expectStep(workbook, automation.actions[s], wanted.steps[s], table, automation.actions.first().id);
        }
    }
}

void expectLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook,
    const QList<ExpectedLinks>& expected)
{
    QList<ExpectedLinkList> lists;
    for (const ExpectedLinks& links : expected) {
        const SpreadsheetSheet& table = tableNamed(workbook, links.table);
        const qint64 column = columnNamed(table, links.field);
        // The target table is read from the stored link options, so an expectation need not name
        // it and forward and inverse fields are handled alike. A field without link options fails
        // in tableWithID and goes on with an empty table's name.
        const std::optional<LinkedRecordFieldOptions> options = table.fieldOptions().value(column).linkedRecord;
        const QString target = tableWithID(workbook, options ? options->targetTableID : std::nullopt).name();
        lists.append({ links.table, links.record, column, target, links.targets, LinkOrder::asListed });
    }
    expectLinkLists(repository, projectID, workbook, lists);
}

QList<std::pair<QString, qsizetype>> linkRuns(const TemplateModel& model)
{
    // Only neighbouring links are joined: sources A, A, B, A give (A, 2), (B, 1), (A, 1), so the
    // result also shows the order in which links are listed.
    QList<std::pair<QString, qsizetype>> runs;
    for (const TemplateLink& link : model.links) {
        QString field = QStringLiteral("<unknown field>");
        for (const SpreadsheetSheet& table : model.workbook.sheets()) {
            const qsizetype column = table.fieldIDs().indexOf(link.sourceFieldID);
            // Field and record must be found in the same table; a link that mixes two tables keeps
            // the "<unknown field>" label. The index counts from 0 and fieldName from 1, hence the
            // + 1.
            if (column >= 0 && table.rowForRecordID(link.sourceRecordID))
                field = table.name() + u' ' + table.fieldName(column + 1);
        }
        // A new run starts at 0 because the increment below counts its first link too.
        if (runs.isEmpty() || runs.last().first != field)
            runs.append({ field, 0 });
        ++runs.last().second;
    }
    return runs;
}

void expectCellKinds(const Workbook& workbook, const QList<std::tuple<QString, QString, CellType>>& expected)
{
    for (const auto& [tableName, field, kind] : expected) {
        SCOPED_TRACE((tableName + u' ' + field).toStdString());
        const SpreadsheetSheet& table = tableNamed(workbook, tableName);
        const qint64 column = columnNamed(table, field);
        // Counts the cells found, so that a field without any cell fails instead of passing with
        // nothing compared.
        qsizetype cells = 0;
        for (qint64 row = table.firstRecordRow(); row <= table.rowCountHint(); ++row) {
            if (const Cell* cell = table.cells().cell(CellAddress(row, column))) {
                ++cells;
                EXPECT_EQ(cell->type, kind) << "row " << row << ": " << cell->rawValue.toString().toStdString();
            }
        }
        EXPECT_GT(cells, 0);
    }
}

QStringList expectAddressesFromFirstNames(
    const SpreadsheetSheet& table, const QString& personField, const QString& emailField)
{
    const qint64 personColumn = columnNamed(table, personField);
    const qint64 emailColumn = columnNamed(table, emailField);
    QStringList domains;
    for (qint64 row = table.firstRecordRow(); row <= table.rowCountHint(); ++row) {
        const QString person = table.rawValue(row, personColumn);
        // Rows without a person are skipped whatever their address field holds, and add no domain.
        if (person.isEmpty())
            continue;
        const QString address = table.rawValue(row, emailColumn);
        const qsizetype at = address.indexOf(u'@');
        EXPECT_EQ(address.left(at), person.section(u' ', 0, 0).toLower()) << person.toStdString();
        EXPECT_GT(address.indexOf(u'.', at), at + 1) << address.toStdString();
        EXPECT_TRUE(isReservedExampleDomain(address.mid(at + 1))) << address.toStdString();
        domains.append(address.mid(at + 1));
    }
    // Without at least one person the loop would have checked nothing.
    EXPECT_FALSE(domains.isEmpty());
    return domains;
}

void expectProjectShape(const Workbook& workbook, const QString& name, const QList<ExpectedTable>& tables,
    const QList<ExpectedView>& firstTableViews, const QString& firstTableActiveView)
{
    EXPECT_EQ(workbook.name(), name);
    // `tables` must hold at least one entry, since the first sheet is read below once the sizes
    // agree.
    ASSERT_EQ(workbook.sheets().size(), tables.size());
    for (qsizetype i = 0; i < tables.size(); ++i)
        expectTableShape(workbook.sheets()[i], tables[i]);
    EXPECT_EQ(workbook.activeSheetIndex(), 0);
    expectViews(workbook.sheets().first(), firstTableViews, firstTableActiveView);
    // Starts from the second table, as the first has its own list of views. Fields left out of the
    // initializer keep their defaults, so the view must be an unsorted grid with no calendar or
    // kanban settings.
    for (const SpreadsheetSheet& table : workbook.sheets().mid(1))
        expectViews(table, { { .name = QStringLiteral("All"), .isDefault = true } }, QStringLiteral("All"));
}

} // namespace zavovoz::testing
