/*
 * Turns JSON literals, fixture files and short codes into the values that the automation tests
 * compare. A bad literal or an unreadable file is recorded as a test failure, but the helper still
 * returns, so the calling test goes on with whatever object came out, usually an empty one.
 */
#pragma once
// Helpers of the automation model tests: JSON text to objects, golden fixtures, fixed ids.

#include "Model/ModelDecodingError.h"
#include "Support/UuidText.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <gtest/gtest.h>

namespace zavovoz::testing {

inline QJsonObject parseObject(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

inline QJsonObject fixtureObject(const char* name)
{
    // The macro must expand to a string literal, since QStringLiteral accepts nothing else.
    const QString path = QDir(QStringLiteral(ZAVOVOZ_MODEL_TEST_DATA)).filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return parseObject(file.readAll());
}

// The text must be one that UuidText::parse accepts, because its result is dereferenced directly.
inline QUuid uuid(const char* text) { return *UuidText::parse(QString::fromLatin1(text)); }

// "A0000000-0000-4000-8000-00000000000N"-style identifiers, distinct per digit.
inline QUuid idOf(char digit) { return uuid(QByteArray(8, digit).append("-0000-4000-8000-000000000000").constData()); }

inline QDateTime utc(qint64 milliseconds) { return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC); }

inline QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace zavovoz::testing
