#include "Persistence/Window/StoredIdBits.h"
#include "Persistence/Window/StoredIdPlaces.h"
#include "Support/UuidText.h"
#include "TestSupport/QtPrinters.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace zavovoz;

TEST(StoredIdBits, OnlyTheStoredFormReadsAndItsBitsOrderAsItsBytes)
{
    const QList<QByteArray> storedForms { "00000000-0000-0000-0000-000000000000",
        "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "01A28F0F-51D4-7E14-90ED-4814ECD83C93",
        "9A000000-0000-4000-8000-0000000000A9", "A9000000-0000-4000-8000-00000000009A" };
    for (const QByteArray& text : storedForms) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<StoredIdBits> bits = StoredIdBits::of(text);
        ASSERT_TRUE(bits.has_value());
        EXPECT_EQ(bits->text(), text);
        EXPECT_EQ(bits->uuid(), QUuid::fromString(QLatin1StringView(text)));
    }
    const QList<QByteArray> otherForms { "01a28f0f-51d4-7e14-90ed-4814ecd83c93",
        "{01A28F0F-51D4-7E14-90ED-4814ECD83C93}", "01A28F0F-51D4-7E14-90ED-4814ECD83C9",
        "01A28F0F-51D4-7E14-90ED-4814ECD83C930", "01A28F0F-51D47-E14-90ED-4814ECD83C93",
        "01A28F0F-51D4-7E14-90ED-4814ECD83C9G", "01A28F0F 51D4 7E14 90ED 4814ECD83C93", "" };
    for (const QByteArray& text : otherForms)
        EXPECT_FALSE(StoredIdBits::of(text).has_value()) << text.toStdString();

    // Random and time-ordered ids, which share their leading digits, in both orders.
    QList<QByteArray> texts = storedForms;
    for (int i = 0; i < 200; ++i) {
        texts.append(UuidText::format(i % 2 ? QUuid::createUuid() : UuidText::createOrdered()).toLatin1());
        texts.append(UuidText::format(UuidText::createOrdered()).toLatin1());
    }
    StoredIdPlaces places(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        places.insert(*StoredIdBits::of(texts[i]), i);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const StoredIdBits a = *StoredIdBits::of(texts[i]);
        EXPECT_EQ(places.find(a), std::optional<qsizetype>(i));
        const QByteArray& other = texts[QRandomGenerator::global()->bounded(texts.size())];
        const StoredIdBits b = *StoredIdBits::of(other);
        EXPECT_EQ(a < b, texts[i] < other) << texts[i].toStdString() << " " << other.toStdString();
        EXPECT_EQ(a == b, texts[i] == other);
    }
    EXPECT_FALSE(places.find(*StoredIdBits::of("12345678-1234-1234-1234-123456789ABC")).has_value());
}
