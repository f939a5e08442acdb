#include "Store/Context/SheetCommand.h"

#include "Model/SpreadsheetSheet.h"

namespace zavovoz {

SheetCommand::FieldSetup SheetCommand::FieldSetup::of(const SpreadsheetSheet& table, qint64 column)
{
    FieldSetup setup;
    setup.column = column;
    if (const auto type = table.columnTypes().constFind(column); type != table.columnTypes().cend())
        setup.type = *type;
    if (const auto options = table.fieldOptions().constFind(column); options != table.fieldOptions().cend())
        setup.options = *options;
    if (!table.usesHeaderRow())
        setup.name = table.fieldName(column);
    return setup;
}

} // namespace zavovoz
