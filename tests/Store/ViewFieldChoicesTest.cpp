// The fields the gallery and calendar menus offer, and the rules of whether a column is in use
// and whether a new field may take it over.
#include "ViewGridFixture.h"

#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreGallery.h"

namespace zavovoz::testing {
namespace {

using ViewFieldChoices = ViewGridFixture;

TEST_F(ViewFieldChoices, ColumnsInUseAndUnusedPlaceholders)
{
    // Columns: 1 named; 2 placeholder-named with a value; 3 placeholder-named date; 4 blank;
    // 5 "Field 6" (another column's placeholder); 6 placeholder-named, typed text; 7 with
    // select options; 8 only a header cell of spaces and a record of spaces.
    SpreadsheetSheet sheet
        = table({ { { 1, 1 }, "Name" }, { { 1, 2 }, " Field 2 " }, { { 3, 2 }, "x" }, { { 1, 3 }, "Field 3" },
                    { { 1, 5 }, "Field 6" }, { { 1, 6 }, "Field 6" }, { { 1, 8 }, "  " }, { { 4, 8 }, " \n" } },
            true, 8);
    sheet.setColumnTypes({ { 3, SheetColumnType::date }, { 6, SheetColumnType::text } });
    sheet.mutableFieldOptions().insert(7, FieldOptions {});
    struct Case {
        qint64 column;
        bool hasNameOrData;
        bool unusedPlaceholder;
    };
    const QList<Case> cases {
        { 1, true, false },
        { 2, true, false },
        { 3, false, false },
        { 4, false, true },
        { 5, true, false },
        { 6, false, true },
        { 7, false, false },
        { 8, false, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreViews::columnHasNameOrData(c.column, sheet), c.hasNameOrData) << c.column;
        EXPECT_EQ(StoreViews::columnIsUnusedPlaceholder(c.column, sheet), c.unusedPlaceholder) << c.column;
    }

    // Without a header row, row 1 is a record and the field keeps its own name.
    SpreadsheetSheet plain = table({ { { 1, 1 }, "Ada" } }, false);
    plain.setFieldName(2, QStringLiteral("Field 2"));
    EXPECT_TRUE(StoreViews::columnHasNameOrData(1, plain));
    EXPECT_FALSE(StoreViews::columnIsUnusedPlaceholder(1, plain));
    EXPECT_TRUE(StoreViews::columnIsUnusedPlaceholder(2, plain));
    plain.setFieldName(3, QStringLiteral("Due"));
    EXPECT_TRUE(StoreViews::columnHasNameOrData(3, plain));
}

TEST_F(ViewFieldChoices, MenusListFieldsInColumnOrder)
{
    // 1 "Name"; 2 a value only; 3 an unnamed, empty date field; 4 "Due", a date field hidden
    // in the view; 5 nothing.
    SpreadsheetSheet sheet = table({ { { 1, 1 }, "Name" }, { { 2, 2 }, "x" }, { { 1, 4 }, "Due" } }, true, 5);
    sheet.setColumnTypes({ { 3, SheetColumnType::date }, { 4, SheetColumnType::date } });
    const QList<QUuid> ids = sheet.fieldIDs();
    SheetView& view = sheet.mutableViews().first();
    view.hiddenColumns = { 4 };
    view.gallery.visibleFieldIDs = { ids.at(3), ids.at(0), ids.at(3) };
    view.calendar.startDateFieldID = ids.at(3);
    show(sheet);

    const QList<ViewFieldChoice> gallery {
        { ids.at(0), "Name", SheetColumnType::text, true },
        { ids.at(1), "B", SheetColumnType::text, false },
        { ids.at(3), "Due", SheetColumnType::date, true },
    };
    EXPECT_EQ(store->gallery().galleryFieldChoices(), gallery);
    // The calendar shows its default fields: nothing is chosen.
    QList<ViewFieldChoice> calendar = gallery;
    for (ViewFieldChoice& choice : calendar)
        choice.isSelected = false;
    EXPECT_EQ(store->calendar().calendarFieldChoices(), calendar);
    EXPECT_EQ(store->calendar().calendarDateFieldChoices(),
        (QList<ViewFieldChoice> {
            { ids.at(2), "C", SheetColumnType::date, false }, { ids.at(3), "Due", SheetColumnType::date, true } }));

    // A start date field that names no field, and a table without date fields.
    editView([](SheetView& edited) { edited.calendar.startDateFieldID = QUuid::createUuid(); });
    for (const ViewFieldChoice& choice : store->calendar().calendarDateFieldChoices())
        EXPECT_FALSE(choice.isSelected);
    show(table({ { { 1, 1 }, "Name" } }));
    EXPECT_TRUE(store->calendar().calendarDateFieldChoices().isEmpty());
    EXPECT_EQ(store->gallery().galleryFieldChoices().size(), 1);
}

} // namespace
} // namespace zavovoz::testing
