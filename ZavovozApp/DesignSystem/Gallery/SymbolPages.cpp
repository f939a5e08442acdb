// Gallery page of the symbols: every name of the symbol table, the field-type labels and
// the fallback chain.
#include "DesignSystem/ColumnTypeLabel.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Gallery/GalleryPageBuilder.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"

#include <QVBoxLayout>

namespace zavovoz::gallery {

namespace {

QWidget* namedSymbol(const QString& primary, const QString& fallback, const QString& caption)
{
    auto* cell = new QWidget;
    cell->setFixedWidth(112);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* symbol = new SafeSymbol(primary, fallback);
    symbol->setGlyphSize(18);
    symbol->setColor(DesignTokens::textPrimary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* label = new SheetLabel({}, DesignTokens::captionFont, DesignTokens::textTertiary);
    label->setText(QFontMetrics(label->font()).elidedText(caption, Qt::ElideMiddle, cell->width()));
    label->setToolTip(caption);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    return cell;
}

GalleryPageContent buildSymbols()
{
    GalleryPageBuilder page;
    page.section(QStringLiteral("Symbol table"));
    const QStringList names = SymbolTable::names();
    constexpr int perRow = 8;
    for (int start = 0; start < names.size(); start += perRow) {
        QList<QWidget*> cells;
        for (int i = start; i < qMin(start + perRow, int(names.size())); ++i)
            cells.append(namedSymbol(names[i], names[i], names[i]));
        page.row(QString::number(start + 1), cells);
    }
    return page.take();
}

GalleryPageContent buildFieldTypes()
{
    GalleryPageBuilder page;
    page.section(QStringLiteral("Field-type labels"));
    const QList<SheetColumnType>& types = allSheetColumnTypes();
    for (int start = 0; start < types.size(); start += 5) {
        QList<QWidget*> labels;
        for (int i = start; i < qMin(start + 5, int(types.size())); ++i) {
            auto* label = new ColumnTypeLabel(types[i]);
            label->setFixedWidth(150);
            labels.append(label);
        }
        page.row(QString::number(start + 1), labels);
    }
    page.row(QStringLiteral("given titles"),
        { new ColumnTypeLabel(SheetColumnType::number, QStringLiteral("Amount")),
            new ColumnTypeLabel(SheetColumnType::text, QString()) });
    page.section(QStringLiteral("Fallback chain"));
    page.row(QStringLiteral("primary, fallback, neither"),
        { namedSymbol(QStringLiteral("calendar.badge.plus"), QStringLiteral("calendar"), QStringLiteral("primary")),
            namedSymbol(QStringLiteral("fx"), QStringLiteral("function"), QStringLiteral("fx → function")),
            namedSymbol(QStringLiteral("no.such"), QStringLiteral("none.either"), QStringLiteral("question mark")) });
    return page.take();
}

const GalleryRegistration symbols(QStringLiteral("symbols"), 40, &buildSymbols);
const GalleryRegistration fieldTypes(QStringLiteral("field-types"), 41, &buildFieldTypes);

} // namespace

} // namespace zavovoz::gallery
