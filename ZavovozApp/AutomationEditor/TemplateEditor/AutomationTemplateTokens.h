#pragma once
// Which tokens of a template the editor shows as chips, and with what title: a template split
// into text runs and tokens, each token resolved against the three option lists or marked
// missing. Splitting never changes or drops text. Pure functions; any thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"

#include <QList>
#include <QString>
#include <optional>

namespace zavovoz {

struct AutomationTemplateTokenDescriptor {
    QString storageToken; // exactly as written in the template
    QString title; // "Missing variable" when the token cannot be resolved
    bool isMissing = false;

    // The chip title of one storage token; none when the lists cannot resolve it.
    static std::optional<QString> titleFor(const QString& storageToken, const AutomationTemplateTokenSources& sources);
    static AutomationTemplateTokenDescriptor describe(
        const QString& storageToken, const AutomationTemplateTokenSources& sources);

    friend bool operator==(const AutomationTemplateTokenDescriptor&, const AutomationTemplateTokenDescriptor&)
        = default;
};

// A non-empty text run, or a token.
struct AutomationTemplateSegment {
    QString text;
    std::optional<AutomationTemplateTokenDescriptor> token;

    bool isToken() const { return token.has_value(); }
    friend bool operator==(const AutomationTemplateSegment&, const AutomationTemplateSegment&) = default;
};

// The segments in order; none for the empty template.
QList<AutomationTemplateSegment> parseTemplateTokens(
    const QString& storageTemplate, const AutomationTemplateTokenSources& sources);

} // namespace zavovoz
