#pragma once
// The background engine of bulk table edits. It keeps the library file of the store's
// repository and opens the databases itself for each edit.
// Created by the store, owned by it; its work runs off the main thread.

#include <QString>

namespace zavovoz {

class TableEditEngine {
public:
    explicit TableEditEngine(QString storeURL)
        : m_storeURL(std::move(storeURL))
    {
    }
    const QString& storeURL() const { return m_storeURL; }

private:
    QString m_storeURL;
};

} // namespace zavovoz
