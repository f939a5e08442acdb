#pragma once
// The Zad assistant's intake and project blueprint as the hosted service sends them: read
// only, lenient where members have defaults, strict on required members and on field and view
// types. Values; any thread.

#include "Cloud/CloudJson.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <variant>

namespace zavovoz::cloud {

namespace zadDefaults {
inline QStringList noStrings() { return {}; }
inline QString emptyText() { return {}; }
inline bool yes() { return true; }
inline bool no() { return false; }
} // namespace zadDefaults

struct ZavovozCloudZadProjectBlueprintPreview {
    QString projectName;
    qint64 sampleRecordCount = 0;
    qint64 tableCount = 0;
    static auto fields()
    {
        using R = ZavovozCloudZadProjectBlueprintPreview;
        return std::make_tuple(field("projectName", &R::projectName), field("sampleRecordCount", &R::sampleRecordCount),
            field("tableCount", &R::tableCount));
    }
    friend bool operator==(const ZavovozCloudZadProjectBlueprintPreview&, const ZavovozCloudZadProjectBlueprintPreview&)
        = default;
};

enum class ZavovozCloudZadFieldType {
    checkbox,
    date,
    email,
    linkedRecord,
    multiSelect,
    number,
    singleSelect,
    text,
    url
};
template <> struct CloudEnumText<ZavovozCloudZadFieldType> {
    using T = ZavovozCloudZadFieldType;
    static constexpr std::pair<T, const char*> values[] = { { T::checkbox, "checkbox" }, { T::date, "date" },
        { T::email, "email" }, { T::linkedRecord, "linkedRecord" }, { T::multiSelect, "multiSelect" },
        { T::number, "number" }, { T::singleSelect, "singleSelect" }, { T::text, "text" }, { T::url, "url" } };
    static const auto& cases() { return values; }
};

enum class ZavovozCloudZadViewType { calendar, grid, kanban };
template <> struct CloudEnumText<ZavovozCloudZadViewType> {
    using T = ZavovozCloudZadViewType;
    static constexpr std::pair<T, const char*> values[]
        = { { T::calendar, "calendar" }, { T::grid, "grid" }, { T::kanban, "kanban" } };
    static const auto& cases() { return values; }
};

struct ZavovozCloudZadField {
    QString key;
    QString name;
    QStringList options;
    std::optional<QString> targetTableKey;
    ZavovozCloudZadFieldType type = ZavovozCloudZadFieldType::text;
    static auto fields()
    {
        using R = ZavovozCloudZadField;
        return std::make_tuple(field("key", &R::key), field("name", &R::name),
            defaulted("options", &R::options, &zadDefaults::noStrings), field("targetTableKey", &R::targetTableKey),
            field("type", &R::type));
    }
    friend bool operator==(const ZavovozCloudZadField&, const ZavovozCloudZadField&) = default;
};

struct ZavovozCloudZadTable {
    QList<ZavovozCloudZadField> fields_;
    QString key;
    QString name;
    static auto fields()
    {
        using R = ZavovozCloudZadTable;
        return std::make_tuple(field("fields", &R::fields_), field("key", &R::key), field("name", &R::name));
    }
    friend bool operator==(const ZavovozCloudZadTable&, const ZavovozCloudZadTable&) = default;
};

struct ZavovozCloudZadView {
    QString key;
    QString name;
    QString tableKey;
    std::optional<ZavovozCloudZadViewType> type;
    static auto fields()
    {
        using R = ZavovozCloudZadView;
        return std::make_tuple(
            field("key", &R::key), field("name", &R::name), field("tableKey", &R::tableKey), field("type", &R::type));
    }
    friend bool operator==(const ZavovozCloudZadView&, const ZavovozCloudZadView&) = default;
};

struct ZavovozCloudZadLinkedRecordKeys {
    QStringList keys;
    friend bool operator==(const ZavovozCloudZadLinkedRecordKeys&, const ZavovozCloudZadLinkedRecordKeys&) = default;
};

// One sample value, read in this order: Boolean, number, list of strings, object with
// "linkedRecordKeys", string.
using ZavovozCloudZadSampleValue = std::variant<bool, ZavovozCloudZadLinkedRecordKeys, double, QString, QStringList>;

struct ZavovozCloudZadSampleRecord {
    QString key;
    QString tableKey;
    QMap<QString, ZavovozCloudZadSampleValue> values;
    static auto fields();
    friend bool operator==(const ZavovozCloudZadSampleRecord&, const ZavovozCloudZadSampleRecord&) = default;
};

struct ZavovozCloudZadProjectBlueprint {
    QStringList assumptions;
    QStringList openQuestions;
    QStringList plannedAutomations;
    QString projectName;
    QList<ZavovozCloudZadSampleRecord> sampleRecords;
    QList<ZavovozCloudZadTable> tables;
    QList<ZavovozCloudZadView> views;
    QStringList warnings;
    static auto fields();
    friend bool operator==(const ZavovozCloudZadProjectBlueprint&, const ZavovozCloudZadProjectBlueprint&) = default;
};

struct ZavovozCloudZadIntakeOption {
    QString key;
    QString label;
    static auto fields()
    {
        return std::make_tuple(
            field("key", &ZavovozCloudZadIntakeOption::key), field("label", &ZavovozCloudZadIntakeOption::label));
    }
    friend bool operator==(const ZavovozCloudZadIntakeOption&, const ZavovozCloudZadIntakeOption&) = default;
};

struct ZavovozCloudZadIntakeQuestion {
    QString key;
    QString prompt;
    QList<ZavovozCloudZadIntakeOption> options;
    QString recommendedOptionKey;
    bool allowFreeText = true;
    static auto fields()
    {
        using R = ZavovozCloudZadIntakeQuestion;
        return std::make_tuple(field("key", &R::key), field("prompt", &R::prompt),
            defaulted(
                "options", &R::options, +[] { return QList<ZavovozCloudZadIntakeOption>(); }),
            defaulted("recommendedOptionKey", &R::recommendedOptionKey, &zadDefaults::emptyText),
            defaulted("allowFreeText", &R::allowFreeText, &zadDefaults::yes));
    }
    friend bool operator==(const ZavovozCloudZadIntakeQuestion&, const ZavovozCloudZadIntakeQuestion&) = default;
};

struct ZavovozCloudZadIntake {
    bool needsClarification = false;
    QList<ZavovozCloudZadIntakeQuestion> questions;
    static auto fields()
    {
        using R = ZavovozCloudZadIntake;
        return std::make_tuple(defaulted("needsClarification", &R::needsClarification, &zadDefaults::no),
            defaulted(
                "questions", &R::questions, +[] { return QList<ZavovozCloudZadIntakeQuestion>(); }));
    }
    friend bool operator==(const ZavovozCloudZadIntake&, const ZavovozCloudZadIntake&) = default;
};

// Found by argument lookup from CloudJson's templates.
void read(const QJsonValue& value, ZavovozCloudZadSampleValue& out, const QString& place);
QJsonValue write(const ZavovozCloudZadSampleValue& value);
void read(const QJsonValue& value, QMap<QString, ZavovozCloudZadSampleValue>& out, const QString& place);
QJsonValue write(const QMap<QString, ZavovozCloudZadSampleValue>& value);

inline auto ZavovozCloudZadSampleRecord::fields()
{
    using R = ZavovozCloudZadSampleRecord;
    return std::make_tuple(defaulted("key", &R::key, &zadDefaults::emptyText), field("tableKey", &R::tableKey),
        defaulted(
            "values", &R::values, +[] { return QMap<QString, ZavovozCloudZadSampleValue>(); }));
}

inline auto ZavovozCloudZadProjectBlueprint::fields()
{
    using R = ZavovozCloudZadProjectBlueprint;
    return std::make_tuple(defaulted("assumptions", &R::assumptions, &zadDefaults::noStrings),
        defaulted("openQuestions", &R::openQuestions, &zadDefaults::noStrings),
        defaulted("plannedAutomations", &R::plannedAutomations, &zadDefaults::noStrings),
        field("projectName", &R::projectName),
        defaulted(
            "sampleRecords", &R::sampleRecords, +[] { return QList<ZavovozCloudZadSampleRecord>(); }),
        defaulted(
            "tables", &R::tables, +[] { return QList<ZavovozCloudZadTable>(); }),
        defaulted(
            "views", &R::views, +[] { return QList<ZavovozCloudZadView>(); }),
        defaulted("warnings", &R::warnings, &zadDefaults::noStrings));
}

} // namespace zavovoz::cloud
