#pragma once
// A CSV file of orders for import tests: the header "Order,Customer,Total" and one row per
// record ("A-1,Customer 1,1", ...), written at the path given.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

namespace zavovoz::testing {

// The file's URL; an empty one when it could not be written.
inline QUrl writeOrdersFile(const QString& path, int records)
{
    QByteArray bytes = "Order,Customer,Total\n";
    for (int i = 1; i <= records; ++i)
        bytes += QStringLiteral("A-%1,Customer %2,%3\n").arg(i).arg(i % 97).arg(i % 500).toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QUrl::fromLocalFile(path);
}

} // namespace zavovoz::testing
