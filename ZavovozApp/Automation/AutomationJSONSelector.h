#pragma once
// Selects part of a JSON text by a path and turns the selected value back into text. The
// source is parsed afresh on every call. Stateless; pure functions, any thread.

#include "Model/Automation/AutomationJSONPath.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zavovoz {

class AutomationJSONSelector {
public:
    // The trimmed text and, when it holds a "Body:" line (the output of an HTTP step), the
    // trimmed rest after it; no candidates for a blank text.
    static QStringList jsonCandidates(QStringView text);
    // The first candidate that parses as JSON (bare numbers, strings, true, false and null
    // included); none when no candidate parses.
    static std::optional<QJsonValue> parseJSON(QStringView text);
    // Walks the path from the value. Throws AutomationJSONSelectionError.
    static QJsonValue select(const QJsonValue& value, const AutomationJSONPath& path);
    // Strings unquoted, null empty, integral numbers without a fraction, arrays and objects
    // as compact JSON with members sorted by name and "/" escaped.
    static QString text(const QJsonValue& value);
    // parseJSON, select and text in one; noJSON when no candidate parses. Throws
    // AutomationJSONSelectionError.
    static QString selectText(QStringView source, const AutomationJSONPath& path);
    // The segment titles joined with " > ", "Whole value" when that is empty.
    static QString pathTitle(const QList<AutomationJSONPathSegment>& segments);
};

} // namespace zavovoz
