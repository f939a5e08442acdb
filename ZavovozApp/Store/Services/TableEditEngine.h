#pragma once
// The background engine of bulk table edits. It keeps the library file of the store's
// repository and opens the databases itself for each edit.
// Created by the store, owned by it; its work runs off the main thread.

#include <QString>

namespace zavovoz {

class TableEditEngine {
public:
    explicit TableEditEngine(QString storePath)
        : m_storePath(std::move(storePath))
    {
    }
    const QString& storePath() const { return m_storePath; }

private:
    QString m_storePath;
};

} // namespace zavovoz
