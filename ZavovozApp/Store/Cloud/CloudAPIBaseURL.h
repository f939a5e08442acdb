#pragma once
// The base URL of the hosted service, read afresh on every call: the environment's
// ZAVOVOZ_CLOUD_API_BASE_URL (trimmed), else the "Zavovoz.cloud.apiBaseURL" setting
// (unchanged), else the product's web origin, a build setting. Any thread.

#include <QUrl>

namespace zavovoz {

class CloudAPIBaseURL {
public:
    static constexpr const char* environmentVariable = "ZAVOVOZ_CLOUD_API_BASE_URL";
    static constexpr const char* settingsKey = "Zavovoz.cloud.apiBaseURL";

    static QUrl url();
    static QUrl defaultURL();
};

} // namespace zavovoz
