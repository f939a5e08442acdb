#include "Store/Services/CellRunServices.h"

#include "Store/Context/StatusLine.h"
#include "Support/TextServices.h"

namespace zavovoz {

namespace {

// A call of one of the named functions with a non-blank argument text, nothing after its ")".
bool hasCallShape(const QString& text, std::initializer_list<QLatin1StringView> prefixes)
{
    const QString trimmed = TextServices::trimmed(text);
    const QString upper = trimmed.toUpper();
    for (const QLatin1StringView prefix : prefixes) {
        if (upper.startsWith(prefix) && trimmed.endsWith(QLatin1Char(')')))
            return !TextServices::isBlank(
                QStringView(trimmed).sliced(prefix.size(), trimmed.size() - prefix.size() - 1));
    }
    return false;
}

} // namespace

bool NoCellRunServices::parsesAIPrompt(const QString& text) const
{
    return hasCallShape(text, { QLatin1StringView("=AI.PROMPT("), QLatin1StringView("=AIPROMPT(") });
}

bool NoCellRunServices::parsesCheckURL(const QString& text) const
{
    return hasCallShape(text, { QLatin1StringView("=CHECKURL(") });
}

void NoCellRunServices::startLocalAIRun(const QList<CellAddress>& addresses, const QString& noJobText)
{
    m_status.setStatusText(addresses.isEmpty() ? noJobText : QStringLiteral("Set up Local AI to run this cell"));
}

} // namespace zavovoz
