#pragma once
// Failures of the platform that local backends pass on unchanged: a program that could not be
// started, and JSON that could not be written or read in the shape asked for.

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class ProcessLaunchError : public ZavovozError {
public:
    ProcessLaunchError(const QString& program, int errorNumber);
    ProcessLaunchError(const QString& program, const QString& reason);
};

class JSONCodingError : public ZavovozError {
public:
    explicit JSONCodingError(const QString& description);
};

} // namespace zavovoz
