#pragma once
// The HTTP performer of self-checks and of the mock setting: checks the headers as the
// network performer does and answers 200 with a JSON echo of the method, URL and body,
// without touching the network or writing log lines.

#include "Automation/AutomationHTTPPerforming.h"

namespace zavovoz {

class MockAutomationHTTPPerformer final : public AutomationHTTPPerforming {
public:
    // Where a request whose URL does not parse is answered from.
    static QUrl exampleURL();

    QFuture<AutomationHTTPResponse> perform(const AutomationHTTPRequest& request) const override;
    // The answer itself; throws AutomationHTTPRequestError for a bad header.
    static AutomationHTTPResponse answer(const AutomationHTTPRequest& request);
};

} // namespace zavovoz
