#pragma once
// One request header of an HTTP request step. A value; any thread.

#include "Model/Automation/AutomationHTTPNamedTemplate.h"

namespace zavovoz {

struct AutomationHTTPHeader : AutomationHTTPNamedTemplate {
    static AutomationHTTPHeader fromJson(const QJsonValue& json)
    {
        return { AutomationHTTPNamedTemplate::fromJson(json, QStringLiteral("header")) };
    }
};

} // namespace zavovoz
