#pragma once
// The words every road says when the disk under the data folder is full (start, open, import,
// save, paste), defined once: that the disk has no room, and what to do about it.

#include "Persistence/Sqlite/DatabaseError.h"

#include <QString>

#include <exception>

namespace zavovoz {

struct DiskFullText {
    static QString text()
    {
        return QStringLiteral("There is not enough free space on the disk. Free up some space, then try again.");
    }
    // The disk-full words when `failure` is the engine finding the disk full, else `otherwise`.
    static QString orElse(const std::exception_ptr& failure, const QString& otherwise)
    {
        return DatabaseError::isDiskFull(failure) ? text() : otherwise;
    }
    static QString orElse(const std::exception& failure, const QString& otherwise)
    {
        return DatabaseError::isDiskFull(failure) ? text() : otherwise;
    }
};

} // namespace zavovoz
