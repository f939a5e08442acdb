#pragma once
// The content of one table position: the entered text (a formula keeps its "="), the text
// a computation produced, the coarse kind, and optional style, AI result and attachments.
// The rare members sit behind one shared handle, so a plain cell is the compact text (a short
// ASCII text in place), the one-byte kind and a null handle: 40 bytes. A value; copy freely,
// any thread.

#include "Model/AICellResult.h"
#include "Model/CellExtras.h"
#include "Model/CellExtrasPointer.h"
#include "Model/CellStyle.h"
#include "Model/CellText.h"
#include "Model/CellType.h"
#include "Model/FileAttachment.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

class Cell {
public:
    CellText rawValue;
    CellType type = CellType::empty;

    // An empty cell: empty raw text, type empty.
    Cell() = default;
    // Without a type, the type is inferType(rawValue); everything else is stored unchanged.
    explicit Cell(QString rawValue, std::optional<QString> computedValue = std::nullopt,
        std::optional<CellType> type = std::nullopt, std::optional<CellStyle> style = std::nullopt,
        std::optional<AICellResult> aiResult = std::nullopt,
        std::optional<QList<FileAttachment>> attachments = std::nullopt);
    // A cell holding only the raw text, with its inferred type.
    static Cell fromRawValue(QString rawValue);

    // empty for "", formula for text starting with "=" (untrimmed), number when the trimmed
    // text reads as a finite C-locale floating-point literal (hex included), else text.
    static CellType inferType(QStringView rawValue);
    static CellType inferType(const QString& rawValue) { return inferType(QStringView(rawValue)); }
    static CellType inferType(const CellText& rawValue);

    // Raw and computed texts blank after trimming, and no AI result. Attachments and style
    // do not count.
    bool isBlank() const;

    // Shown instead of the raw value when present.
    const std::optional<QString>& computedValue() const;
    // The computed text when present, else the raw text: what the cell shows.
    QString shownText() const;
    // The same as a view for the call only, with no string made for a text in place.
    template <typename F> decltype(auto) withShownText(F&& function) const
    {
        if (const std::optional<QString>& computed = computedValue())
            return std::forward<F>(function)(QStringView(*computed));
        return rawValue.withUtf16(std::forward<F>(function));
    }
    void setComputedValue(std::optional<QString> value);
    const std::optional<CellStyle>& style() const;
    void setStyle(std::optional<CellStyle> value);
    const std::optional<AICellResult>& aiResult() const;
    void setAiResult(std::optional<AICellResult> value);
    const std::optional<QList<FileAttachment>>& attachments() const;
    void setAttachments(std::optional<QList<FileAttachment>> value);

    friend bool operator==(const Cell& a, const Cell& b)
    {
        return a.rawValue == b.rawValue && a.type == b.type
            && (a.extras == b.extras || (a.extras && b.extras && *a.extras == *b.extras));
    }

    // "rawValue" and "type" always; the optional members only when present.
    QJsonObject toJson() const;
    // Strict: "rawValue" and "type" required, the type a raw value (never inferred). A
    // present "style" of any non-null value gives the empty style. Throws ModelDecodingError.
    static Cell fromJson(const QJsonValue& json);

private:
    CellExtras& mutableExtras();
    void dropEmptyExtras();

    // Null while every rare member is absent.
    CellExtrasPointer extras;
};

#ifdef ZAVOVOZ_CELL_EXTRAS_WHOLE_POINTER
// The sanitizer build keeps the handle a whole pointer for the leak checker, padded after the kind.
static_assert(sizeof(Cell) == 48, "a cell is its text, its kind and a whole extras pointer");
#else
static_assert(sizeof(Cell) == 40, "a cell is its text, its kind and the packed extras handle");
#endif

// Over all six members, as equality.
size_t qHash(const Cell& cell, size_t seed = 0) noexcept;

} // namespace zavovoz
