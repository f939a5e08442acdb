#pragma once
// The page reader of self-checks and of the mock setting: a canned digest of the request,
// without the network. Never fails.

#include "Automation/AutomationWebBrowsing.h"

namespace zavovoz {

class MockAutomationWebBrowser final : public AutomationWebBrowsing {
public:
    QFuture<QString> browse(const QString& request) override;
    static QString answer(const QString& request);
};

} // namespace zavovoz
