/*
 * Splits a stored template into text runs and tokens and gives each token a title. A title is
 * looked up first in a table of exact tokens built from the option lists, then, if the table lacks
 * it, through the renderer's reference parsers. parseTemplateTokens builds that table once for the
 * whole template, whereas describe builds it anew on each call. titleFor is describe with the
 * missing case turned into no title.
 */
#include "AutomationEditor/TemplateEditor/AutomationTemplateTokens.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Support/UuidText.h"

#include <QHash>
#include <QRegularExpression>

namespace zavovoz {

namespace {

const QString webhookPayloadTitle = QStringLiteral("Webhook payload");

// The canonical token of every option; a later option with the same token wins.
QHash<QString, QString> knownTokenTitles(const AutomationTemplateTokenSources& sources)
{
    QHash<QString, QString> titles;
    for (const LinkedRecordFieldOption& field : sources.fieldOptions)
        titles.insert(AutomationTemplateRenderer::fieldToken(field.id), field.name);
    // The trigger options only count as present or absent here: one option or five add the same
    // single payload entry.
    if (!sources.triggerOutputOptions.isEmpty())
        titles.insert(AutomationTemplateRenderer::webhookPayloadToken(), webhookPayloadTitle);
    for (const AutomationActionOutputOption& option : sources.actionOutputOptions)
        titles.insert(AutomationTemplateRenderer::stepOutputToken(option.actionID), option.outputTitle());
    return titles;
}

// With a path the title gets a suffix, as in "Webhook payload > " and the path's own title;
// without one it stays as it is.
QString withPathTitle(const QString& title, const std::optional<AutomationJSONPath>& path)
{
    return path ? title + QStringLiteral(" > ") + path->displayTitle() : title;
}

// The rules after the exact table: tokens that carry a path, or a step id in lower case.
std::optional<QString> referenceTitle(const QString& token, const AutomationTemplateTokenSources& sources)
{
    const AutomationTemplateRenderer renderer;
    if (const auto trigger = renderer.triggerOutputReference(token)) {
        // A trigger reference is settled here either way: with no trigger options it is missing,
        // and it is not tried as a step.
        if (sources.triggerOutputOptions.isEmpty())
            return std::nullopt;
        return withPathTitle(webhookPayloadTitle, trigger->jsonPath);
    }
    // A step reference without a key gets no title from this rule.
    if (const auto step = renderer.stepOutputReference(token); step && step->key) {
        for (const AutomationActionOutputOption& option : sources.actionOutputOptions)
            if (option.actionID == step->actionID)
                return withPathTitle(option.outputTitle(), step->jsonPath);
    }
    return std::nullopt;
}

// The exact table goes first, so its title wins over the one a parser would give. The token is
// kept as written in both outcomes, so a missing one can still be put back into the template.
AutomationTemplateTokenDescriptor descriptorFrom(
    const QString& token, const QHash<QString, QString>& known, const AutomationTemplateTokenSources& sources)
{
    std::optional<QString> title;
    if (const auto found = known.constFind(token); found != known.cend())
        title = *found;
    else
        title = referenceTitle(token, sources);
    if (!title)
        return { token, QStringLiteral("Missing variable"), true };
    return { token, *title, false };
}

} // namespace

std::optional<QString> AutomationTemplateTokenDescriptor::titleFor(
    const QString& storageToken, const AutomationTemplateTokenSources& sources)
{
    const AutomationTemplateTokenDescriptor descriptor = describe(storageToken, sources);
    return descriptor.isMissing ? std::nullopt : std::optional<QString>(descriptor.title);
}

AutomationTemplateTokenDescriptor AutomationTemplateTokenDescriptor::describe(
    const QString& storageToken, const AutomationTemplateTokenSources& sources)
{
    return descriptorFrom(storageToken, knownTokenTitles(sources), sources);
}

QList<AutomationTemplateSegment> parseTemplateTokens(
    const QString& storageTemplate, const AutomationTemplateTokenSources& sources)
{
    QList<AutomationTemplateSegment> segments;
    const QRegularExpression& pattern = AutomationTemplateRenderer::valueTokenPattern();
    // Without a usable pattern the whole template becomes one text run, so its text survives.
    if (!pattern.isValid()) {
        if (!storageTemplate.isEmpty())
            segments.append({ storageTemplate, std::nullopt });
        return segments;
    }
    const QHash<QString, QString> known = knownTokenTitles(sources);
    // End of the last token copied. In a 10-character template with a token at 3 to 8, the runs
    // are 0 to 3 and 8 to 10, with the token between them.
    qsizetype cursor = 0;
    auto matches = pattern.globalMatch(storageTemplate);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Two adjacent tokens, or a token at the very start, leave no gap, and no empty run is
        // added.
        if (match.capturedStart(0) > cursor)
            segments.append({ storageTemplate.mid(cursor, match.capturedStart(0) - cursor), std::nullopt });
        segments.append({ QString(), descriptorFrom(match.captured(0), known, sources) });
        cursor = match.capturedEnd(0);
    }
    if (cursor < storageTemplate.size())
        segments.append({ storageTemplate.mid(cursor), std::nullopt });
    return segments;
}

} // namespace zavovoz
