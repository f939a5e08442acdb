#pragma once
// The background writer of automation run history. It keeps the library file of the store's
// repository and opens the project databases itself for each run it records.
// Created by the store, owned by it; its work runs off the main thread.

#include <QString>

namespace zavovoz {

class AutomationRunHistoryWriter {
public:
    explicit AutomationRunHistoryWriter(QString storeURL)
        : m_storeURL(std::move(storeURL))
    {
    }
    const QString& storeURL() const { return m_storeURL; }

private:
    QString m_storeURL;
};

} // namespace zavovoz
