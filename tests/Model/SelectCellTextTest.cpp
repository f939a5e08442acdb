/*
 * Covers how text in a select column is split into labels, matched to options and brought into
 * canonical form. Labels are cut at commas, trimmed, and compared without case or accents; option
 * lists are cleaned in the same way and lose their commas, since a comma inside a label would
 * split it on the next read. normalizedSelectText joins these steps: it returns the text to store
 * and changes the options of the column in the sheet passed to it. The sheets built here have
 * their column under test at index 2.
 */
#include "Model/SelectCellText.h"
#include "Model/SpreadsheetSheet.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Reduces options to their labels, because the ids made here are random and can't be written into
// a table of cases.
QStringList labelsOf(const QList<SelectOption>& options)
{
    QStringList labels;
    for (const SelectOption& option : options)
        labels.append(option.label);
    return labels;
}

// Each option gets a new id and no colour, so a colour found after a call can only have come from
// that call.
QList<SelectOption> optionsLabelled(const QStringList& labels)
{
    QList<SelectOption> options;
    for (const QString& label : labels)
        options.append(SelectOption(QUuid::createUuid(), label));
    return options;
}

SpreadsheetSheet sheetWith(SheetColumnType type, const QStringList& labels)
{
    SpreadsheetSheet sheet;
    sheet.mutableColumnTypes().insert(2, type);
    FieldOptions options;
    options.select = SelectFieldOptions(optionsLabelled(labels));
    // File options don't belong to a select column. They give normalizedSelectText something to
    // clear there, and something to leave alone in other columns.
    options.file = FileFieldOptions {};
    sheet.mutableFieldOptions().insert(2, options);
    return sheet;
}

} // namespace

TEST(SelectCellText, LabelsSplitTrimAndDropRepeatsIgnoringCaseAndAccents)
{
    struct Case {
        SheetColumnType type;
        QString text;
        QStringList labels;
    };
    // The first three spellings count as one label, and the first of them is kept. Empty pieces
    // are dropped before a single choice is made. A text column yields one label, just as a single
    // select does.
    const QList<Case> cases {
        { SheetColumnType::multiSelect, QStringLiteral("Red,  red , R\u00C9D"), { "Red" } },
        { SheetColumnType::multiSelect, QStringLiteral("a,,b"), { "a", "b" } },
        { SheetColumnType::multiSelect, QStringLiteral(" , ,\n, "), {} },
        { SheetColumnType::multiSelect, QStringLiteral(" x \t"), { "x" } },
        { SheetColumnType::singleSelect, QStringLiteral("a, b"), { "a" } },
        // A single choice is the first label there is, wherever the first comma falls.
        { SheetColumnType::singleSelect, QStringLiteral(",b"), { "b" } },
        { SheetColumnType::singleSelect, QStringLiteral(" , ,b, c"), { "b" } },
        { SheetColumnType::singleSelect, QStringLiteral(" , "), {} },
        { SheetColumnType::text, QStringLiteral("a, b"), { "a" } },
        { SheetColumnType::multiSelect, QString(), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SelectCellText::selectLabels(c.text, c.type), c.labels);
    }
}

TEST(SelectCellText, OptionListsLoseCommasBlanksAndRepeatsButKeepIdsColoursAndOrder)
{
    const SelectOption ab(QUuid::createUuid(), QStringLiteral("A,B"), SelectOptionColorID::coral);
    const SelectOption x(QUuid::createUuid(), QStringLiteral(" x "), SelectOptionColorID::plum);
    const SelectOption blank(QUuid::createUuid(), QStringLiteral(" , "));
    const SelectOption upperX(QUuid::createUuid(), QStringLiteral("X"), SelectOptionColorID::green);
    const SelectOption accented(QUuid::createUuid(), QStringLiteral("\u00C9t\u00E9"));
    const SelectOption plain(QUuid::createUuid(), QStringLiteral("ete"));
    // Cleaning comes before comparing: " , " is blank only once its comma is gone, and "X" repeats
    // " x " only after trimming. The first of equal labels stays with its own id and colour, so
    // plum is kept and green goes; "ete" gives way to the accented label before it.
    const QList<SelectOption> cleaned
        = SelectCellText::normalizedSelectOptions({ ab, x, blank, upperX, accented, plain });
    const QList<SelectOption> expected {
        SelectOption(ab.id, QStringLiteral("A B"), SelectOptionColorID::coral),
        SelectOption(x.id, QStringLiteral("x"), SelectOptionColorID::plum),
        accented,
    };
    EXPECT_EQ(cleaned, expected);
    // Identifiers are not compared: two labels with one id both stay.
    const SelectOption twin(ab.id, QStringLiteral("Other"));
    EXPECT_EQ(SelectCellText::normalizedSelectOptions({ ab, twin }).size(), 2);
    EXPECT_TRUE(SelectCellText::normalizedSelectOptions({}).isEmpty());
}

TEST(SelectCellText, OptionIdsFollowTheTextOnceEachAndSkipUnknownLabels)
{
    // "RED" repeats "Red", so the text "red" fits both options; the first one is taken.
    const QList<SelectOption> options = optionsLabelled({ "Red", "Blue", "RED" });
    struct Case {
        SheetColumnType type;
        QString text;
        QList<QUuid> ids;
    };
    // Ids come in the order of the text and not of the options, so Blue precedes Red. The unknown
    // "green" is passed over and the second "BLUE" adds nothing.
    const QList<Case> cases {
        { SheetColumnType::multiSelect, QStringLiteral("blue, green, BLUE , red"), { options[1].id, options[0].id } },
        { SheetColumnType::multiSelect, QStringLiteral("zzz"), {} },
        { SheetColumnType::singleSelect, QStringLiteral("Blue, Red"), { options[1].id } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SelectCellText::selectOptionIDs(c.text, c.type, options), c.ids);
    }
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // The first occurrence keeps its place, so the result is not sorted.
    EXPECT_EQ(SelectCellText::uniqueOptionIDs({ b, a, b, a }), (QList<QUuid> { b, a }));
}

TEST(SelectCellText, TypedTextBecomesCanonicalAndAddsUncolouredOptions)
{
    struct Case {
        SheetColumnType type;
        QStringList options;
        QString typed;
        QString stored;
        QStringList optionsAfter;
    };
    // A label that matches takes the spelling of its option, and a new one keeps the typed
    // spelling and goes to the end of the list. With only "Red" present, "red, green" is stored as
    // "Red, green" and the options become Red and green.
    const QList<Case> cases {
        { SheetColumnType::multiSelect, { "Red", "Green" }, "red, GREEN", "Red, Green", { "Red", "Green" } },
        { SheetColumnType::multiSelect, { "Red" }, "red, green", "Red, green", { "Red", "green" } },
        { SheetColumnType::multiSelect, { "Red" }, "purple", "purple", { "Red", "purple" } },
        { SheetColumnType::multiSelect, { "Caf\u00E9" }, " CAFE , cafe\n", "Caf\u00E9", { "Caf\u00E9" } },
        // Nothing chosen still leaves the list normalised.
        { SheetColumnType::multiSelect, { "A,B", "a b", " " }, "  ,  ", "", { "A B" } },
        { SheetColumnType::singleSelect, {}, "a, b", "a", { "a" } },
        { SheetColumnType::singleSelect, { "Open" }, ",Done", "Done", { "Open", "Done" } },
        { SheetColumnType::singleSelect, { "Open", "OPEN" }, "open", "Open", { "Open" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new sheet for each case, since the call below changes the options it holds.
        SpreadsheetSheet sheet = sheetWith(c.type, c.options);
        // Empty stored text is still a value, as for "  ,  "; no value at all is the answer for
        // columns that aren't select columns.
        EXPECT_EQ(SelectCellText::normalizedSelectText(c.typed, 2, sheet), std::optional<QString>(c.stored));
        const FieldOptions after = sheet.fieldOptions().value(2);
        EXPECT_EQ(labelsOf(after.select->options), c.optionsAfter);
        EXPECT_FALSE(after.file.has_value()); // the column holds only its select options
        for (const SelectOption& option : after.select->options)
            EXPECT_FALSE(option.colorID.has_value());
    }
}

TEST(SelectCellText, OtherColumnsGiveNothingAndStayAsTheyWere)
{
    // The first entry stands for a column with no type set, which is treated like the types that
    // have no options to choose from.
    for (const std::optional<SheetColumnType> type :
        { std::optional<SheetColumnType>(), std::optional(SheetColumnType::text),
            std::optional(SheetColumnType::number), std::optional(SheetColumnType::date) }) {
        // "x" and "X" would shrink to one option if the list were cleaned, so even that small
        // change would show in the comparison with the copy taken before the call.
        SpreadsheetSheet sheet = sheetWith(SheetColumnType::multiSelect, { "x", "X" });
        if (type)
            sheet.mutableColumnTypes().insert(2, *type);
        else
            sheet.mutableColumnTypes().remove(2);
        const SpreadsheetSheet before = sheet;
        EXPECT_FALSE(SelectCellText::normalizedSelectText(QStringLiteral(" a, b "), 2, sheet).has_value());
        EXPECT_EQ(sheet, before);
    }
}
