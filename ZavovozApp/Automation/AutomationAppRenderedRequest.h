#pragma once
// An app step turned into the HTTP request it sends, with the preview of its inputs that a
// step test shows. A value; any thread.

#include "Automation/AutomationHTTPRequest.h"

#include <QString>

namespace zavovoz {

struct AutomationAppRenderedRequest {
    AutomationHTTPRequest request;
    QString formattedInput;

    friend bool operator==(const AutomationAppRenderedRequest&, const AutomationAppRenderedRequest&) = default;
};

} // namespace zavovoz
