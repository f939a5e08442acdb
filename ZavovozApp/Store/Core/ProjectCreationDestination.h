#pragma once
// Where a new project of a window goes: the local library, the cloud, or nowhere with the
// message that says why. A value; copy freely, any thread.

#include <QString>

namespace zavovoz {

struct ProjectCreationDestination {
    enum class Kind { local, cloud, blocked };

    Kind kind = Kind::local;
    QString message; // only for blocked

    static ProjectCreationDestination local() { return { Kind::local, {} }; }
    static ProjectCreationDestination cloud() { return { Kind::cloud, {} }; }
    static ProjectCreationDestination blocked(const QString& message) { return { Kind::blocked, message }; }
    friend bool operator==(const ProjectCreationDestination&, const ProjectCreationDestination&) = default;
};

} // namespace zavovoz
