/*
 * Checks the text that link and lookup fields show for a record, worked out from a list of tables
 * and a graph of link targets. Each test makes its tables, marks columns as links or lookups, puts
 * the targets into the graph and compares the text for one record and field. Two helpers wrap the
 * tables and the graph in a display source and a resolver, so the tests deal only with ids and
 * strings. The same target can read differently in the two kinds of field: a link names an unnamed
 * record, while a lookup leaves an empty value out.
 */
#include "LinkTestTables.h"

#include "Links/LinkedRecordDerivedRefresh.h"
#include "Links/SheetsLinkedRecordDisplaySource.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

QString linkText(const QList<SpreadsheetSheet>& sheets, const LinkedRecordTargetGraph& graph, const QUuid& recordID,
    const QUuid& fieldID)
{
    // The resolver only borrows the source, so the source is a named local that lives until the
    // text has been returned.
    const SheetsLinkedRecordDisplaySource source(sheets, graph);
    return LinkedRecordDerivedRefresh::linkedRecordText(
        recordID, fieldID, LinkedRecordDisplayResolver::borrowing(source));
}

QString lookupText(const QList<SpreadsheetSheet>& sheets, const LinkedRecordTargetGraph& graph, const QUuid& recordID,
    const QUuid& fieldID)
{
    // Here the resolver owns its source, so a temporary can be handed over. Between them the two
    // helpers use both ways of making a resolver.
    const auto resolver = LinkedRecordDisplayResolver::owning(SheetsLinkedRecordDisplaySource(sheets, graph));
    return LinkedRecordDerivedRefresh::lookupText(recordID, fieldID, {}, resolver);
}

// Says which field the link names as its display field; the test body turns it into an id once the
// tables exist.
enum class Display { none, secondField, linkField, lookupField, deletedField, otherTablesField };

struct LinkTextCase {
    const char* name;
    Display display;
    QList<int> targets; // positions in the companies table; -1 is a record no table holds
    QString expected;
};

void PrintTo(const LinkTextCase& c, std::ostream* out) { *out << c.name; }

class LinkedRecordTextTest : public ::testing::TestWithParam<LinkTextCase> { };

TEST_P(LinkedRecordTextTest, ShowsTheTargetsNamesInLinkOrder)
{
    const LinkTextCase& c = GetParam();
    SpreadsheetSheet companies = makeTable("Companies", { "Name", "Nick", "People", "Lookup" });
    SpreadsheetSheet people = makeTable("People", { "Name", "Notes", "Company" });
    setValue(companies, 0, 1, "Alpha");
    setValue(companies, 0, 2, "Al");
    // position 1: no name cell at all
    setValue(companies, 2, 1, "   ");
    setValue(companies, 3, 1, "Alpha");
    // The computed value is what counts as the name: this record reads "Shown", not "raw". The
    // empty computed value in the next record does not fall back to "raw" either, so that record
    // is unnamed.
    setValue(companies, 4, 1, "raw", QString("Shown"));
    setValue(companies, 5, 1, "raw", QString(""));
    makeLink(companies, 3, people.id());
    makeLookup(companies, 4, field(companies, 3), field(people, 1));
    // Both derived columns hold stored text, so the cases that use them as display field show that
    // this text is not taken: they expect "Unnamed record".
    setValue(companies, 0, 3, "Linked text");
    setValue(companies, 0, 4, "Lookup text");

    std::optional<QUuid> display;
    switch (c.display) {
    case Display::none:
        break;
    case Display::secondField:
        display = field(companies, 2);
        break;
    case Display::linkField:
        display = field(companies, 3);
        break;
    case Display::lookupField:
        display = field(companies, 4);
        break;
    case Display::deletedField:
        // This id belongs to no field, and the text falls back to the first field. The next case
        // names a field that does exist, but in the other table, and there the record counts as
        // unnamed.
        display = UuidText::createOrdered();
        break;
    case Display::otherTablesField:
        display = field(people, 2);
        break;
    }
    makeLink(people, 3, companies.id(), std::nullopt, display);

    QList<QUuid> targets;
    // A position of -1 becomes a fresh id. It keeps its place in the text, so { -1, 0 } reads
    // "Unnamed record, Alpha".
    for (int position : c.targets)
        targets.append(position < 0 ? UuidText::createOrdered() : record(companies, position));
    LinkedRecordTargetGraph graph;
    // Only the direction from the person to the companies is stored; the link text needs no back
    // links.
    addLinks(graph, record(people, 0), field(people, 3), targets);

    EXPECT_EQ(linkText({ companies, people }, graph, record(people, 0), field(people, 3)), c.expected);
}

// The case names become test names, so they hold letters only. In the fallback case the expected
// text ends in four spaces: one from the separator and three from the blank name, which a link
// does not trim.
INSTANTIATE_TEST_SUITE_P(Cases, LinkedRecordTextTest,
    ::testing::Values(LinkTextCase { "NamedAndUnnamed", Display::none, { 0, 1 }, "Alpha, Unnamed record" },
        LinkTextCase { "WhitespaceNameKeptAsIs", Display::none, { 2 }, "   " },
        LinkTextCase { "SameTargetTwice", Display::none, { 0, 0 }, "Alpha, Alpha" },
        LinkTextCase { "TwoRecordsSameName", Display::none, { 0, 3 }, "Alpha, Alpha" },
        LinkTextCase { "NoTargets", Display::none, {}, "" },
        LinkTextCase { "ComputedValueAndEmptyComputedValue", Display::none, { 4, 5 }, "Shown, Unnamed record" },
        LinkTextCase { "LinkOrderKept", Display::none, { 4, 0 }, "Shown, Alpha" },
        LinkTextCase { "TargetNoTableHolds", Display::none, { -1, 0 }, "Unnamed record, Alpha" },
        LinkTextCase { "DisplayField", Display::secondField, { 0, 1 }, "Al, Unnamed record" },
        LinkTextCase { "DisplayFieldIsLink", Display::linkField, { 0, 3 }, "Unnamed record, Unnamed record" },
        LinkTextCase { "DisplayFieldIsLookup", Display::lookupField, { 0 }, "Unnamed record" },
        LinkTextCase { "DisplayFieldDeletedFallsBackToFirstField", Display::deletedField, { 0, 2 }, "Alpha,    " },
        LinkTextCase { "DisplayFieldOfAnotherTable", Display::otherTablesField, { 0 }, "Unnamed record" }),
    [](const ::testing::TestParamInfo<LinkTextCase>& info) { return std::string(info.param.name); });

// Countries <- Companies <- People, with lookups that read through one and two links.
class LookupTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All three tables come first, because the fields below need the ids of tables and columns
        // on both sides.
        countries = makeTable("Countries", { "Name" });
        companies = makeTable("Companies", { "Name", "Country", "Country name" });
        people = makeTable("People",
            { "Name", "Company", "Country", "Country link", "Company", "First field", "Broken", "No options" });
        setValue(countries, 0, 1, "Xanadu");
        // The third country gets no name, and neither does the second company below. A link shows
        // such a record as unnamed, a lookup skips it.
        setValue(countries, 1, 1, "Yemen");
        setValue(companies, 0, 1, "A");
        setValue(companies, 2, 1, "B");
        setValue(companies, 3, 1, "  padded  ");
        setValue(companies, 4, 1, " \n ");
        makeLink(companies, 2, countries.id());
        makeLookup(companies, 3, field(companies, 2), field(countries, 1));
        makeLink(people, 2, companies.id());
        // Reads the companies' own lookup, so a value passes through two links: person to company,
        // then company to country.
        makeLookup(people, 3, field(people, 2), field(companies, 3));
        makeLookup(people, 4, field(people, 2), field(companies, 2));
        makeLookup(people, 5, field(people, 2), field(companies, 1));
        makeLookup(people, 6, field(people, 2), std::nullopt);
        makeLookup(people, 7, UuidText::createOrdered(), field(companies, 1));
        // Only the type is set, so this lookup has no options at all, unlike the two above that
        // lack or misname one id.
        setType(people, 8, SheetColumnType::lookup);

        addLinks(graph, record(people, 0), field(people, 2),
            { record(companies, 0), record(companies, 1), record(companies, 2) });
        addLinks(graph, record(people, 1), field(people, 2), { record(companies, 3), record(companies, 4) });
        // The first company leads to Xanadu and Yemen, the third to Yemen and the unnamed country,
        // and the second to none. For the first person that makes "Xanadu, Yemen, Yemen", with the
        // unnamed country added only when the link field is read.
        addLinks(graph, record(companies, 0), field(companies, 2), { record(countries, 0), record(countries, 1) });
        addLinks(graph, record(companies, 2), field(companies, 2), { record(countries, 1), record(countries, 2) });
    }

    QString text(qsizetype person, qint64 column) const
    {
        return lookupText({ countries, companies, people }, graph, record(people, person), field(people, column));
    }

    SpreadsheetSheet countries, companies, people;
    LinkedRecordTargetGraph graph;
};

TEST_F(LookupTextTest, FlattensTrimmedValuesThroughSeveralLinks)
{
    EXPECT_EQ(text(0, 5), "A, B"); // the empty middle value adds nothing
    EXPECT_EQ(text(1, 5), "padded"); // trimmed; blank-only dropped
    EXPECT_EQ(text(0, 6), "A, B"); // no target field: the first field
    // A lookup of a lookup flattens into one list, repeats kept, in link order.
    EXPECT_EQ(text(0, 3), "Xanadu, Yemen, Yemen");
    // A lookup of a link field shows that field's link text, unnamed targets included.
    EXPECT_EQ(text(0, 4), "Xanadu, Yemen, Yemen, Unnamed record");
    EXPECT_EQ(text(2, 5), ""); // no links
    EXPECT_EQ(text(0, 7), ""); // link field deleted
    EXPECT_EQ(text(0, 8), ""); // no options
}

TEST(LookupCycleTest, ChainsThatComeBackEndAndDeepChainsFlatten)
{
    // a.Back -> b.Back -> a.Back: the repeated field contributes nothing and the walk ends.
    SpreadsheetSheet a = makeTable("A", { "Name", "To B", "Back" });
    SpreadsheetSheet b = makeTable("B", { "Name", "To A", "Back" });
    makeLink(a, 2, b.id());
    makeLink(b, 2, a.id());
    makeLookup(a, 3, field(a, 2), field(b, 3));
    makeLookup(b, 3, field(b, 2), field(a, 3));
    SpreadsheetSheet self = makeTable("Self", { "Name", "Self link", "Self lookup" });
    makeLink(self, 2, self.id());
    makeLookup(self, 3, field(self, 2), field(self, 3));
    // The record has a name, but the lookup reads itself and not the name, so the expected text is
    // still empty.
    setValue(self, 0, 1, "Me");
    LinkedRecordTargetGraph graph;
    addLinks(graph, record(a, 0), field(a, 2), { record(b, 0) });
    addLinks(graph, record(b, 0), field(b, 2), { record(a, 0) });
    addLinks(graph, record(self, 0), field(self, 2), { record(self, 0) });
    EXPECT_EQ(lookupText({ a, b, self }, graph, record(a, 0), field(a, 3)), "");
    EXPECT_EQ(lookupText({ a, b, self }, graph, record(self, 0), field(self, 3)), "");

    // Six tables, each looking up the next table's lookup: the bound is the chain itself.
    QList<SpreadsheetSheet> chain;
    for (int i = 0; i < 6; ++i)
        chain.append(makeTable(QString("T%1").arg(i), { "Name", "Next", "Deep" }));
    LinkedRecordTargetGraph chainGraph;
    // Five links join six tables; the last table has nothing to point to, and its second and third
    // columns stay plain.
    for (int i = 0; i < 5; ++i) {
        makeLink(chain[i], 2, chain[i + 1].id());
        // The first four lookups read the next table's lookup. The fifth reads the name column of
        // the last table, where the chain ends in real values.
        makeLookup(chain[i], 3, field(chain[i], 2), field(chain[i + 1], i == 4 ? 1 : 3));
        // Record 0 links to both records of the next table and record 1 only to record 1, so each
        // step back adds one more "end1". From table 4, record 0 gives "end0, end1"; from table 3
        // it gives "end0, end1, end1".
        addLinks(
            chainGraph, record(chain[i], 0), field(chain[i], 2), { record(chain[i + 1], 0), record(chain[i + 1], 1) });
        addLinks(chainGraph, record(chain[i], 1), field(chain[i], 2), { record(chain[i + 1], 1) });
    }
    setValue(chain[5], 0, 1, "end0");
    setValue(chain[5], 1, 1, "end1");
    EXPECT_EQ(lookupText(chain, chainGraph, record(chain[3], 0), field(chain[3], 3)), "end0, end1, end1");
    // Record 1 has a single path through all five links, so one value comes back from the full
    // depth.
    EXPECT_EQ(lookupText(chain, chainGraph, record(chain[0], 1), field(chain[0], 3)), "end1");
}

} // namespace
