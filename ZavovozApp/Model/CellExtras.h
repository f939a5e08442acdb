#pragma once
// The members that few cells carry (computed text, style, AI result, attachments), kept
// apart so that a plain cell stays small. Shared between cell copies; copied on write.
// A value; any thread.

#include "Model/AICellResult.h"
#include "Model/CellStyle.h"
#include "Model/FileAttachment.h"

#include <QList>
#include <QSharedData>
#include <QString>
#include <optional>

namespace zavovoz {

struct CellExtras : QSharedData {
    std::optional<QString> computedValue;
    std::optional<CellStyle> style;
    std::optional<AICellResult> aiResult;
    std::optional<QList<FileAttachment>> attachments;

    bool isEmpty() const { return !computedValue && !style && !aiResult && !attachments; }
    friend bool operator==(const CellExtras& a, const CellExtras& b)
    {
        return a.computedValue == b.computedValue && a.style == b.style && a.aiResult == b.aiResult
            && a.attachments == b.attachments;
    }
};

} // namespace zavovoz
