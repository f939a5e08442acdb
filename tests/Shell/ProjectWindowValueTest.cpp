#include "Shell/Commands/ProjectWindowValue.h"
#include "Model/ModelDecodingError.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

QJsonObject parsed(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(ProjectWindowValueTest, CodingRoundTripsAndLeavesOutAnAbsentProject)
{
    const QUuid project = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
    const QList<ProjectWindowValue> values {
        ProjectWindowValue::makeNew(LatestProjectChoice::reopen),
        ProjectWindowValue::makeNew(LatestProjectChoice::leaveClosed),
        { project, QUuid::createUuid(), false },
    };
    for (const ProjectWindowValue& value : values) {
        const QJsonObject coded = value.toJson();
        EXPECT_EQ(coded.contains(QStringLiteral("projectID")), value.projectID.has_value());
        EXPECT_EQ(ProjectWindowValue::fromJson(coded), value);
    }
    const QJsonObject withProject = values.last().toJson();
    EXPECT_EQ(withProject.value(QStringLiteral("projectID")).toString(),
        QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
    EXPECT_EQ(values.first().toJson().keys(),
        (QStringList { QStringLiteral("instanceID"), QStringLiteral("opensLatestProject") }));
    EXPECT_TRUE(values.first().opensLatestProject);
    EXPECT_FALSE(values.at(1).opensLatestProject);
}

TEST(ProjectWindowValueTest, DecodingAcceptsNullProjectAndRefusesIncompleteForms)
{
    const ProjectWindowValue withNull = ProjectWindowValue::fromJson(parsed(
        R"({"projectID": null, "instanceID": "9b2f4a44-1c55-4e57-9f3b-2d0d0fbc1a11", "opensLatestProject": true})"));
    EXPECT_FALSE(withNull.projectID.has_value());
    EXPECT_TRUE(withNull.opensLatestProject);

    const std::vector<std::pair<const char*, ModelDecodingError::Kind>> refused {
        { R"({"opensLatestProject": false})", ModelDecodingError::Kind::keyNotFound },
        { R"({"instanceID": "9b2f4a44-1c55-4e57-9f3b-2d0d0fbc1a11"})", ModelDecodingError::Kind::keyNotFound },
        { R"({"instanceID": null, "opensLatestProject": false})", ModelDecodingError::Kind::keyNotFound },
        { R"({"instanceID": "not-a-uuid", "opensLatestProject": false})", ModelDecodingError::Kind::dataCorrupted },
        { R"({"instanceID": 7, "opensLatestProject": false})", ModelDecodingError::Kind::typeMismatch },
        { R"({"instanceID": "9b2f4a44-1c55-4e57-9f3b-2d0d0fbc1a11", "opensLatestProject": "yes"})",
            ModelDecodingError::Kind::typeMismatch },
        { R"({"projectID": "x", "instanceID": "9b2f4a44-1c55-4e57-9f3b-2d0d0fbc1a11", "opensLatestProject": true})",
            ModelDecodingError::Kind::dataCorrupted },
    };
    for (const auto& [json, kind] : refused) {
        try {
            ProjectWindowValue::fromJson(parsed(json));
            ADD_FAILURE() << "decoded " << json;
        } catch (const ModelDecodingError& error) {
            EXPECT_EQ(error.kind(), kind) << json;
        }
    }
}

TEST(ProjectWindowValueTest, WindowsDifferingOnlyInIdentityAreDistinct)
{
    const ProjectWindowValue a = ProjectWindowValue::makeNew(LatestProjectChoice::leaveClosed);
    ProjectWindowValue b = a;
    EXPECT_EQ(a, b);
    b.instanceID = QUuid::createUuid();
    EXPECT_NE(a, b);
    const QSet<ProjectWindowValue> windows { a, b, a };
    EXPECT_EQ(windows.size(), 2);
}

} // namespace
