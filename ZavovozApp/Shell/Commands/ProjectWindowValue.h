#pragma once
// The value that identifies one project window: the project it shows (none before it opens
// one), a fresh identity per window, and whether a first showing without a project reopens
// the latest one. Coded as a JSON object; decoding needs "instanceID" and
// "opensLatestProject", "projectID" may be missing or null. A value; any thread.

#include <QJsonObject>
#include <QUuid>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

// Whether a window shown without a project and without a pending file reopens the latest one.
enum class LatestProjectChoice { reopen, leaveClosed };

struct ProjectWindowValue {
    std::optional<QUuid> projectID;
    QUuid instanceID;
    bool opensLatestProject = false;

    // No project, a new identity, and the given choice.
    static ProjectWindowValue makeNew(LatestProjectChoice choice);

    QJsonObject toJson() const;
    // Throws ModelDecodingError when a required key is missing or a value is of the wrong form.
    static ProjectWindowValue fromJson(const QJsonObject& object);

    friend bool operator==(const ProjectWindowValue&, const ProjectWindowValue&) = default;
};

size_t qHash(const ProjectWindowValue& value, size_t seed = 0) noexcept;

} // namespace zavovoz
