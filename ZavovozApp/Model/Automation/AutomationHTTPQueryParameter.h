#pragma once
// One query parameter of an HTTP request step. A value; any thread.

#include "Model/Automation/AutomationHTTPNamedTemplate.h"

namespace zavovoz {

struct AutomationHTTPQueryParameter : AutomationHTTPNamedTemplate {
    static AutomationHTTPQueryParameter fromJson(const QJsonValue& json)
    {
        return { AutomationHTTPNamedTemplate::fromJson(json, QStringLiteral("query parameter")) };
    }
};

} // namespace zavovoz
