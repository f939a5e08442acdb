/*
 * Holds one step of an install as a case plus the fields that case uses, built through the static
 * factories. Fields that a case does not use keep their defaults, so equal steps compare equal and
 * a holder can skip unchanged updates.
 */
#pragma once
// The install state of the entry the Local AI sheet works on. Value; any thread.

#include <QString>

#include <optional>

namespace zavovoz {

struct ModelInstallState {
    enum class Case { downloading, failed, notInstalled, checkingSystem, checkingDiskSpace, validating, installed };

    Case stateCase = Case::notInstalled;
    // downloading
    double progress = 0;
    qint64 downloadedBytes = 0;
    std::optional<qint64> totalBytes;
    // failed
    QString message;

    static ModelInstallState notInstalled() { return {}; }
    static ModelInstallState installed() { return of(Case::installed); }
    static ModelInstallState checkingSystem() { return of(Case::checkingSystem); }
    static ModelInstallState checkingDiskSpace() { return of(Case::checkingDiskSpace); }
    static ModelInstallState validating() { return of(Case::validating); }
    // The braces fill the fields by position, so a field inserted or moved above must be followed
    // here and in downloading().
    static ModelInstallState failed(const QString& text) { return { Case::failed, 0, 0, std::nullopt, text }; }
    static ModelInstallState downloading(double progress, qint64 downloaded, std::optional<qint64> total)
    {
        return { Case::downloading, progress, downloaded, total, {} };
    }

    static ModelInstallState of(Case stateCase)
    {
        ModelInstallState state;
        state.stateCase = stateCase;
        return state;
    }

    // Downloading, checking the system or the disk space, or validating.
    bool isInProgress() const
    {
        return stateCase == Case::downloading || stateCase == Case::checkingSystem
            || stateCase == Case::checkingDiskSpace || stateCase == Case::validating;
    }

    // Compares every field, so two downloading values that differ by one byte are different
    // states.
    bool operator==(const ModelInstallState&) const = default;
};

} // namespace zavovoz
