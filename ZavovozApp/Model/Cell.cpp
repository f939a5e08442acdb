/*
 * Builds, changes, stores and hashes the content of one table position. Raw text and kind sit in
 * the cell itself, while computed text, style, AI result and attachments live in an extras block
 * that exists only while one of them is set. The setters share one path: return early if there is
 * nothing to clear, write through mutableExtras, then let dropEmptyExtras give up a block that
 * became empty. The constructor infers a kind that is not given, but assigning rawValue later does
 * not, so such code must set type as well.
 */
#include "Model/Cell.h"

#include "Model/WorkbookJsonFields.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace zavovoz {

// The parameter has already been moved from when type is set, hence this->rawValue, which works
// because the class declares rawValue ahead of type.
Cell::Cell(QString rawValue, std::optional<QString> computedValue, std::optional<CellType> type,
    std::optional<CellStyle> style, std::optional<AICellResult> aiResult,
    std::optional<QList<FileAttachment>> attachments)
    : rawValue(std::move(rawValue))
    , type(type ? *type : inferType(this->rawValue))
{
    setComputedValue(std::move(computedValue));
    setStyle(style);
    setAiResult(std::move(aiResult));
    setAttachments(std::move(attachments));
}

namespace {

// One shared absent value per type, so that the getters can return a reference even when the cell
// has no extras.
template <typename T> const std::optional<T>& none()
{
    static const std::optional<T> value;
    return value;
}

} // namespace

const std::optional<QString>& Cell::computedValue() const { return extras ? extras->computedValue : none<QString>(); }

const std::optional<CellStyle>& Cell::style() const { return extras ? extras->style : none<CellStyle>(); }

const std::optional<AICellResult>& Cell::aiResult() const { return extras ? extras->aiResult : none<AICellResult>(); }

const std::optional<QList<FileAttachment>>& Cell::attachments() const
{
    return extras ? extras->attachments : none<QList<FileAttachment>>();
}

// Clearing a member on a cell without extras must not allocate them.
void Cell::setComputedValue(std::optional<QString> value)
{
    if (!value && !extras)
        return;
    // Clearing comes this way too: in a cell whose only extra is a computed text, an absent value
    // passes the guard, empties the member, and dropEmptyExtras then sets the handle back to null.
    mutableExtras().computedValue = std::move(value);
    dropEmptyExtras();
}

void Cell::setStyle(std::optional<CellStyle> value)
{
    if (!value && !extras)
        return;
    mutableExtras().style = value;
    dropEmptyExtras();
}

void Cell::setAiResult(std::optional<AICellResult> value)
{
    if (!value && !extras)
        return;
    mutableExtras().aiResult = std::move(value);
    dropEmptyExtras();
}

void Cell::setAttachments(std::optional<QList<FileAttachment>> value)
{
    if (!value && !extras)
        return;
    mutableExtras().attachments = std::move(value);
    dropEmptyExtras();
}

// Copies of a cell can share one extras block, so a write has to detach first or it would show up
// in the copies.
CellExtras& Cell::mutableExtras() { return extras.detach(); }

// Equality and hashing treat a null pointer and all-absent extras alike; keeping null is also
// what keeps a plain cell small.
void Cell::dropEmptyExtras()
{
    if (extras && extras.constData()->isEmpty())
        extras.reset();
}

Cell Cell::fromRawValue(QString rawValue) { return Cell(std::move(rawValue)); }

CellType Cell::inferType(QStringView rawValue)
{
    if (rawValue.isEmpty())
        return CellType::empty;
    // The untrimmed text decides: " =A1" is text, not a formula.
    if (rawValue.startsWith(u'='))
        return CellType::formula;
    // The C-locale reader, so that a decimal-comma process locale never turns "1,5" into a number.
    // Words such as "nan" and "inf" stay text: a non-finite number must never reach a file.
    if (NumberText::parseFinite(TextServices::trimmedView(rawValue)))
        return CellType::number;
    // Text made of spaces only ends here: just the zero-length text has the kind empty.
    return CellType::text;
}

CellType Cell::inferType(const CellText& rawValue)
{
    if (rawValue.isEmpty())
        return CellType::empty;
    return rawValue.withUtf16([](QStringView text) { return inferType(text); });
}

QString Cell::shownText() const
{
    const std::optional<QString>& computed = computedValue();
    // A computed text that is present but empty still wins, so the cell then shows nothing rather
    // than its formula.
    return computed ? *computed : rawValue.toString();
}

bool Cell::isBlank() const
{
    // Not the same as the kind empty: a cell of two spaces has the kind text and is still blank,
    // while a blank raw text with the computed text "5" is not.
    return rawValue.isBlank() && (!computedValue() || TextServices::isBlank(*computedValue())) && !aiResult();
}

QJsonObject Cell::toJson() const
{
    QJsonObject object { { QStringLiteral("rawValue"), rawValue.toString() },
        { QStringLiteral("type"), cellTypeToJson(type) } };
    if (computedValue())
        object.insert(QStringLiteral("computedValue"), *computedValue());
    if (style())
        object.insert(QStringLiteral("style"), style()->toJson());
    if (aiResult())
        object.insert(QStringLiteral("aiResult"), aiResult()->toJson());
    // A present but empty list gives an empty array, which keeps it apart from absent attachments
    // in the stored form.
    if (attachments()) {
        QJsonArray array;
        for (const FileAttachment& attachment : *attachments())
            array.append(attachment.toJson());
        object.insert(QStringLiteral("attachments"), array);
    }
    return object;
}

Cell Cell::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("Cell"));
    Cell cell;
    cell.rawValue = F::toString(F::required(object, "rawValue"), QStringLiteral("rawValue"));
    // The stored type wins even when it disagrees with the raw text.
    cell.type = cellTypeFromJson(F::required(object, "type"));
    cell.setComputedValue(F::optionalString(object, "computedValue"));
    // A style has no attributes yet, so any present value stands for the empty style.
    if (F::isPresent(object, "style"))
        cell.setStyle(CellStyle());
    if (F::isPresent(object, "aiResult"))
        cell.setAiResult(AICellResult::fromJson(object.value(QLatin1String("aiResult"))));
    if (const auto array = F::optionalArray(object, "attachments")) {
        QList<FileAttachment> attachments;
        attachments.reserve(array->size());
        for (const QJsonValue& value : *array)
            attachments.append(FileAttachment::fromJson(value));
        cell.setAttachments(std::move(attachments));
    }
    return cell;
}

size_t qHash(const Cell& cell, size_t seed) noexcept
{
    const std::optional<QString>& computed = cell.computedValue();
    // The presence flags tell apart what the values alone would not: an absent computed text and
    // an empty one both contribute an empty string here.
    seed = qHashMulti(seed, cell.rawValue, computed.has_value(), computed.value_or(QString()), cell.type,
        cell.style().has_value(), cell.aiResult().has_value(), cell.attachments().has_value());
    if (cell.aiResult())
        seed = qHash(*cell.aiResult(), seed);
    // Each hash seeds the next, so the order of the attachments counts.
    if (cell.attachments()) {
        for (const FileAttachment& attachment : *cell.attachments())
            seed = qHash(attachment, seed);
    }
    return seed;
}

} // namespace zavovoz
