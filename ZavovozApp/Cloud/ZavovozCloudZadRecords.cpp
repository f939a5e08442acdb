/*
 * Converts sample values of no fixed type between JSON and a variant, singly and as maps by key.
 * Reading tries bool, number, string list and linked record keys in turn and falls back to text;
 * writing puts each alternative back into the shape that reading recognises, so the two sides have
 * to change together.
 */
#include "Cloud/ZavovozCloudZadSessionRecords.h"

namespace zavovoz::cloud {

void read(const QJsonValue& value, ZavovozCloudZadSampleValue& out, const QString& place)
{
    if (value.isBool()) {
        out = value.toBool();
        return;
    }
    if (value.isDouble()) {
        out = value.toDouble();
        return;
    }
    // A decoding error here only means that the value is not a list of strings, so it is swallowed
    // and the next shape is tried. The local list keeps a half-read result out of out.
    try {
        QStringList strings;
        json::read(value, strings, place);
        out = strings;
        return;
    } catch (const CloudDecodingError&) {
    }
    if (value.isObject()) {
        try {
            QStringList keys;
            const QJsonValue member = value.toObject().value(QLatin1String("linkedRecordKeys"));
            // An absent or null member, like a malformed one, leaves the value to the text read
            // below.
            if (!member.isUndefined() && !member.isNull()) {
                json::read(member, keys, json::joined(place, "linkedRecordKeys"));
                out = ZavovozCloudZadLinkedRecordKeys { keys };
                return;
            }
        } catch (const CloudDecodingError&) {
        }
    }
    // The last shape tried, outside any catch, so its error is the one the caller sees when
    // nothing fits.
    QString text;
    json::read(value, text, place);
    out = text;
}

QJsonValue write(const ZavovozCloudZadSampleValue& value)
{
    return std::visit(
        [](const auto& item) -> QJsonValue {
            using T = std::decay_t<decltype(item)>;
            // The wrapping object is needed: written as a bare array, the keys would read back as
            // a plain string list.
            if constexpr (std::is_same_v<T, ZavovozCloudZadLinkedRecordKeys>)
                return QJsonObject { { QStringLiteral("linkedRecordKeys"), QJsonArray::fromStringList(item.keys) } };
            else if constexpr (std::is_same_v<T, QStringList>)
                return QJsonArray::fromStringList(item);
            else
                return QJsonValue(item);
        },
        value);
}

void read(const QJsonValue& value, QMap<QString, ZavovozCloudZadSampleValue>& out, const QString& place)
{
    if (!value.isObject())
        json::fail(place, QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    out.clear();
    for (auto it = object.begin(); it != object.end(); ++it) {
        ZavovozCloudZadSampleValue item;
        // Extends the place with the key, so an error under "samples" for key "age" is reported at
        // "samples.age".
        read(it.value(), item, place + QLatin1Char('.') + it.key());
        out.insert(it.key(), item);
    }
}

QJsonValue write(const QMap<QString, ZavovozCloudZadSampleValue>& value)
{
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it)
        object.insert(it.key(), write(it.value()));
    return object;
}

} // namespace zavovoz::cloud
