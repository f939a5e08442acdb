#include "Workspace/Pickers/SelectOptionColors.h"

#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

constexpr qsizetype previewLength = 12;

} // namespace

SelectOptionColorID selectOptionAutoColor(qsizetype position)
{
    const auto count = qsizetype(SelectOptionAutoColorOrder.size());
    return SelectOptionAutoColorOrder.at(size_t(std::max<qsizetype>(position, 0) % count));
}

QString selectOptionColorName(SelectOptionColorID color) { return title(color); }

QList<SelectOption> assigningAutomaticColors(QList<SelectOption> options)
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (!options.at(i).colorID)
            options[i].colorID = selectOptionAutoColor(i);
    }
    return options;
}

QString selectOptionPreviewText(const QString& label)
{
    const QString trimmed = TextServices::trimmed(label);
    if (trimmed.isEmpty())
        return QStringLiteral("Option");
    // Characters as a reader counts them: a letter with its marks is one.
    const QStringList graphemes = TextServices::graphemes(trimmed);
    if (graphemes.size() <= previewLength)
        return trimmed;
    return graphemes.mid(0, previewLength).join(QString());
}

} // namespace zavovoz
