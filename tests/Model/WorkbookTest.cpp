/*
 * Builds workbooks from JSON and from constructor arguments, then checks the normalised values and
 * the JSON written back. Small helpers turn literal text or a stored fixture into a JSON object,
 * which the tests pass to the workbook or document decoder before reading the result through
 * accessors. Absent members are expected to take defaults, out-of-range ones to be brought into
 * range, and malformed ones to fail the whole decode with ModelDecodingError. The later tests
 * compare complete values with the equality operators, so those operators carry much of the
 * checking.
 */
#include "Model/Workbook.h"
#include "Model/ModelDecodingError.h"
#include "Model/SpreadsheetDocument.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// A parse error is recorded without stopping the test: the document is then null and the caller
// goes on with an empty object. Text whose top level is an array also yields an empty object, but
// with no failure reported, so callers should pass objects.
QJsonObject parseWorkbookObject(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

// The macro must expand to a string literal, because QStringLiteral builds the string at compile
// time. A file that cannot be opened is reported with its path, and reported again when its empty
// text fails to parse.
QJsonObject fixture(const char* name)
{
    const QString path = QDir(QStringLiteral(ZAVOVOZ_MODEL_TEST_DATA)).filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return parseWorkbookObject(file.readAll());
}

// Dereferences the parse result without a check, so it takes well-formed identifiers only.
QUuid workbookUuid(const char* text) { return *UuidText::parse(QString::fromLatin1(text)); }

// Counts from the Unix epoch in UTC, which keeps expected times independent of the machine's time
// zone.
QDateTime at(qint64 milliseconds) { return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC); }

} // namespace

TEST(WorkbookDefaults, EmptyObjectGivesOneDefaultTable)
{
    const Workbook workbook = Workbook::fromJson(QJsonObject());
    EXPECT_EQ(workbook.version(), 1);
    EXPECT_EQ(workbook.name(), QStringLiteral("Untitled"));
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(workbook.sheets().size(), 1);
    const SpreadsheetSheet& sheet = workbook.sheets()[0];
    EXPECT_EQ(sheet.name(), QStringLiteral("Table"));
    EXPECT_EQ(sheet.rowCountHint(), 32);
    EXPECT_EQ(sheet.columnCountHint(), 4);
    ASSERT_EQ(sheet.views().size(), 1);
    // The test gives the view no identifier of its own, so the active one is compared with
    // whatever the view received.
    EXPECT_EQ(sheet.activeViewID(), sheet.views()[0].id);
    EXPECT_EQ(workbook.activeSheetIndex(), 0);
    EXPECT_TRUE(workbook.automations().isEmpty());
    EXPECT_TRUE(workbook.recordLinks().isEmpty());
    EXPECT_EQ(Workbook().name(), QStringLiteral("Untitled"));
    EXPECT_EQ(Workbook().sheets().size(), 1);
}

TEST(WorkbookNormalising, NameTablesIndexAndVersion)
{
    struct Case {
        const char* json;
        QString name;
        qsizetype sheets;
        qint64 active;
        qint64 version;
    };
    // Names are trimmed at both ends, and a blank one becomes Untitled. The active index is
    // clamped to the sheets present: with three sheets, -3 gives 0 and 9 gives 2. An empty or null
    // sheet list still yields one sheet, so an active sheet exists in these cases too.
    const Case cases[] = {
        { R"({"name":" \n\t "})", QStringLiteral("Untitled"), 1, 0, 1 },
        { R"({"name":"  Plan 2024 \n"})", QStringLiteral("Plan 2024"), 1, 0, 1 },
        { R"({"name":null,"sheets":null,"activeSheetIndex":null,"version":null})", QStringLiteral("Untitled"), 1, 0,
            1 },
        { R"({"sheets":[]})", QStringLiteral("Untitled"), 1, 0, 1 },
        { R"({"sheets":[{},{},{}],"activeSheetIndex":-3})", QStringLiteral("Untitled"), 3, 0, 1 },
        { R"({"sheets":[{},{},{}],"activeSheetIndex":9})", QStringLiteral("Untitled"), 3, 2, 1 },
        { R"({"sheets":[{},{},{}],"activeSheetIndex":1,"version":7})", QStringLiteral("Untitled"), 3, 1, 7 },
    };
    for (const Case& c : cases) {
        const Workbook workbook = Workbook::fromJson(parseWorkbookObject(c.json));
        EXPECT_EQ(workbook.name(), c.name) << c.json;
        EXPECT_EQ(workbook.sheets().size(), c.sheets) << c.json;
        EXPECT_EQ(workbook.activeSheetIndex(), c.active) << c.json;
        EXPECT_EQ(workbook.version(), c.version) << c.json;
        // Indexes with the expected position, so activeSheet must follow the clamped index and not
        // the number found in the JSON.
        EXPECT_EQ(workbook.activeSheet().id(), workbook.sheets()[c.active].id()) << c.json;
    }
}

TEST(WorkbookNormalising, TablesGetADefaultAndValidActiveView)
{
    const Workbook workbook = Workbook::fromJson(parseWorkbookObject(R"({"sheets":[{
        "views":[{"id":"11111111-1111-4111-8111-111111111111","name":""},
                 {"id":"22222222-2222-4222-8222-222222222222","name":"Second"}],
        "activeViewID":"99999999-9999-4999-8999-999999999999"}]})"));
    const SpreadsheetSheet& sheet = workbook.sheets()[0];
    // Neither view is marked as default in the input, so the first is chosen. Its empty name
    // becomes All, while the second keeps both its name and its unmarked state.
    EXPECT_TRUE(sheet.views()[0].isDefault);
    EXPECT_EQ(sheet.views()[0].name, QStringLiteral("All"));
    EXPECT_FALSE(sheet.views()[1].isDefault);
    // The stored active identifier names neither view, so the choice falls back to the first one.
    EXPECT_EQ(sheet.activeViewID(), workbookUuid("11111111-1111-4111-8111-111111111111"));
}

TEST(WorkbookNormalising, AutomationsAreSortedAndRenumbered)
{
    struct Entry {
        const char* id;
        qint64 createdAt;
        qint64 order;
    };
    struct Case {
        const char* label;
        QList<Entry> entries;
        QStringList expectedIDs;
    };
    // The sort keys are order, then creation time, then identifier text. In the first case B and A
    // share order 1, so A at 2000 comes before B at 3000, and C with order 5 is last. In the
    // second, order -4 goes first although its identifier is the greatest, and 0A precedes 0F on
    // text alone.
    const Case cases[] = {
        { "order, then creation time",
            { { "CCCCCCCC-0000-4000-8000-000000000000", 1000, 5 }, { "BBBBBBBB-0000-4000-8000-000000000000", 3000, 1 },
                { "AAAAAAAA-0000-4000-8000-000000000000", 2000, 1 } },
            { "AAAAAAAA-0000-4000-8000-000000000000", "BBBBBBBB-0000-4000-8000-000000000000",
                "CCCCCCCC-0000-4000-8000-000000000000" } },
        { "equal order and time by identifier text",
            { { "0F000000-0000-4000-8000-000000000000", 1000, 2 }, { "0A000000-0000-4000-8000-000000000000", 1000, 2 },
                { "F0000000-0000-4000-8000-000000000000", 1000, -4 } },
            { "F0000000-0000-4000-8000-000000000000", "0A000000-0000-4000-8000-000000000000",
                "0F000000-0000-4000-8000-000000000000" } },
    };
    for (const Case& c : cases) {
        QList<Automation> automations;
        for (const Entry& e : c.entries) {
            Automation automation;
            automation.id = workbookUuid(e.id);
            automation.createdAt = at(e.createdAt);
            automation.order = e.order;
            automations.append(automation);
        }
        // Goes through the constructor and not through JSON, so sorting has to happen there as
        // well as for decoded documents.
        const Workbook workbook(1, QStringLiteral("P"), {}, 0, automations, {});
        QStringList ids;
        for (qsizetype i = 0; i < workbook.automations().size(); ++i) {
            ids.append(UuidText::format(workbook.automations()[i].id));
            // After sorting, order is the position in the list: the stored values 1, 1 and 5
            // become 0, 1 and 2, leaving neither gaps nor duplicates.
            EXPECT_EQ(workbook.automations()[i].order, i) << c.label;
        }
        EXPECT_EQ(ids, c.expectedIDs) << c.label;
    }
}

TEST(WorkbookDecoding, MalformedPresentValuesFailTheWholeDocument)
{
    // One bad value at any of these depths rejects everything around it, as with the number among
    // the cells of the second sheet. Null is accepted for the sheet list itself but not as an
    // element of it, and a record link needs its source record and a target list, where null does
    // not count as a list.
    const char* cases[] = {
        R"({"version":"1"})",
        R"({"name":1})",
        R"({"sheets":{}})",
        R"({"sheets":[{}, {"cells":[1]}]})",
        R"({"sheets":[null]})",
        R"({"activeSheetIndex":0.5})",
        R"({"automations":[{"id":"x"}]})",
        R"({"automations":[{"createdAt":"today"}]})",
        R"({"automations":[{"order":"1"}]})",
        R"({"automations":[7]})",
        R"({"recordLinks":[{"sourceRecordID":"11111111-1111-4111-8111-111111111111",
            "sourceFieldID":"22222222-2222-4222-8222-222222222222"}]})",
        R"({"recordLinks":[{"sourceRecordID":"11111111-1111-4111-8111-111111111111",
            "sourceFieldID":"22222222-2222-4222-8222-222222222222","targetRecordIDs":null}]})",
        R"({"recordLinks":[{"sourceFieldID":"22222222-2222-4222-8222-222222222222","targetRecordIDs":[]}]})",
        R"({"recordLinks":[{"sourceRecordID":"11111111-1111-4111-8111-111111111111",
            "sourceFieldID":"22222222-2222-4222-8222-222222222222","targetRecordIDs":["bad"]}]})",
    };
    for (const char* json : cases)
        EXPECT_THROW(Workbook::fromJson(parseWorkbookObject(json)), ModelDecodingError) << json;
    // The document wrapper has no default for its workbook member: absent and null both fail,
    // while an empty object is enough.
    EXPECT_THROW(SpreadsheetDocument::fromJson(QJsonObject()), ModelDecodingError);
    EXPECT_THROW(SpreadsheetDocument::fromJson(parseWorkbookObject(R"({"workbook":null})")), ModelDecodingError);
    EXPECT_NO_THROW(SpreadsheetDocument::fromJson(parseWorkbookObject(R"({"workbook":{}})")));
}

TEST(WorkbookAutomations, AShortStoredFormReadsWithDefaultsAndIsWrittenWhole)
{
    const QJsonObject stored = parseWorkbookObject(R"({"id":"aaaaaaaa-0000-4000-8000-000000000000","name":"Digest",
        "isEnabled":true,"createdAt":700000000.25,"order":9,"actions":[{"kind":"httpRequest"}],"later":{"x":null}})");
    const Workbook workbook
        = Workbook::fromJson(QJsonObject { { QStringLiteral("automations"), QJsonArray { stored } } });
    ASSERT_EQ(workbook.automations().size(), 1);
    const Automation& automation = workbook.automations()[0];
    EXPECT_EQ(automation.id, workbookUuid("AAAAAAAA-0000-4000-8000-000000000000"));
    // The stored order of 9 becomes 0 because this is the sole automation in the list.
    EXPECT_EQ(automation.order, 0);
    // Stored times are seconds from the start of 2001 UTC, which is 978307200000 ms after the Unix
    // epoch. The stored 700000000.25 adds 700000000250 ms, so the fraction must survive as 250 ms.
    EXPECT_EQ(automation.createdAt, at(978307200000LL + 700000000250LL));
    ASSERT_EQ(automation.actions.size(), 1);
    EXPECT_EQ(automation.actions[0].kind, AutomationActionKind::httpRequest);

    const QJsonObject written = automation.toJson();
    EXPECT_FALSE(written.contains(QStringLiteral("later"))) << "members of no field are not kept";
    // The identifier was read in lower case and is written in upper case.
    EXPECT_EQ(written.value(QStringLiteral("id")), QJsonValue(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000")));
    // Decoding the written form must give an equal automation, so values filled in by default have
    // to be written too.
    EXPECT_EQ(Automation::fromJson(written), automation);
}

TEST(WorkbookJson, GoldenDocumentDecodesAndEncodesUnchanged)
{
    // The fixture has to be in normalised form already, since any default or renumbering applied
    // on reading would show up as a difference when it is encoded again.
    const QJsonObject golden = fixture("workbook-document.json");
    const SpreadsheetDocument document = SpreadsheetDocument::fromJson(golden);
    const Workbook& workbook = document.workbook;
    EXPECT_EQ(workbook.version(), 3);
    EXPECT_EQ(workbook.name(), QStringLiteral("Client projects"));
    ASSERT_EQ(workbook.sheets().size(), 2);
    EXPECT_EQ(workbook.activeSheet().name(), QStringLiteral("Clients"));
    const SpreadsheetSheet& projects = workbook.sheets()[0];
    EXPECT_EQ(projects.columnTypes().size(), 15);
    EXPECT_EQ(projects.views().size(), 4);
    EXPECT_EQ(projects.activeView().name, QStringLiteral("Pipeline"));
    EXPECT_EQ(workbook.automations().size(), 2);
    EXPECT_EQ(workbook.recordLinks().size(), 2);

    const QJsonObject encoded = document.toJson();
    // Compares the whole object, so a missing, extra or renamed member fails. Member order does
    // not matter, as QJsonObject keeps its keys sorted. The encoded text is printed to make the
    // difference findable.
    EXPECT_EQ(encoded, golden) << QJsonDocument(encoded).toJson().toStdString();
    EXPECT_EQ(SpreadsheetDocument::fromJson(encoded), document);
}

TEST(WorkbookJson, BuiltWorkbookRoundTripsThroughText)
{
    const SpreadsheetDocument golden = SpreadsheetDocument::fromJson(fixture("workbook-document.json"));
    Workbook workbook = golden.workbook;
    SpreadsheetSheet extra;
    extra.setName(QStringLiteral("Extra"));
    extra.setUsesHeaderRow(true);
    // Decoding normalises views, so the new sheet is brought to that state first; the decoded
    // workbook can then compare equal to this one.
    extra.normalizeViews();
    workbook.mutableSheets().append(extra);
    // Relies on a new sheet having at least one record and two fields. The empty target list is
    // valid and must be written out, because a link without the list is refused on reading.
    workbook.mutableRecordLinks().append(WorkbookRecordLink { extra.recordIDs()[0], extra.fieldIDs()[1], {} });
    const QByteArray text = QJsonDocument(SpreadsheetDocument { workbook }.toJson()).toJson(QJsonDocument::Compact);
    const SpreadsheetDocument decoded = SpreadsheetDocument::fromJson(QJsonDocument::fromJson(text).object());
    EXPECT_EQ(decoded.workbook, workbook);
    // Shows that equality notices the added sheet and link; without this the check above could
    // pass on a comparison that ignores them.
    EXPECT_FALSE(decoded.workbook == golden.workbook);
}

TEST(WorkbookValues, CopiesAreIndependentAndActiveSheetIsWritable)
{
    Workbook original(1, QStringLiteral("P"), { SpreadsheetSheet(), SpreadsheetSheet() }, 1, {}, {});
    Workbook copy = original;
    // This is a separate value, so renaming it changes nothing in the workbook until
    // setActiveSheet puts it back at index 1.
    SpreadsheetSheet active = copy.activeSheet();
    active.setName(QStringLiteral("Renamed"));
    copy.setActiveSheet(active);
    EXPECT_EQ(copy.sheets()[1].name(), QStringLiteral("Renamed"));
    // The copy was made before the rename, so the original must still show the default name.
    EXPECT_EQ(original.sheets()[1].name(), QStringLiteral("Table"));
    EXPECT_EQ(copy.sheets()[0], original.sheets()[0]);
    EXPECT_FALSE(copy == original);
}
