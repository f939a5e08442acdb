// The JSON response explorer on a hostile response, for `/usr/bin/time -v`: 1,000 nested
// arrays around 30,000 numbers (62 KB) parsed into the node tree and the explorer's rows.
//   JSONExplorerBench [depth [numbers]]

#include "DesignSystem/Json/JSONResponseExplorerOutline.h"
#include "DesignSystem/Json/JSONResponseParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <functional>

using namespace zavovoz;

// Both arguments are optional and read by position, so the number count can only be given after a
// depth; text that is not a number counts as 0.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int depth = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int count = argc > 2 ? std::atoi(argv[2]) : 30'000;
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(QString::number(i % 10));
    // Only the innermost array holds the numbers: depth 2 with 3 numbers gives [[0,1,2]].
    const QString text = QString(depth, u'[') + numbers.join(u',') + QString(depth, u']');

    QElapsedTimer timer;
    timer.start();
    const auto root = JSONResponseParser::parseRoot(text, QStringLiteral("Response"));
    const qint64 parsed = timer.elapsed();
    qsizetype nodes = 0;
    qsizetype steps = 0;
    // A std::function, because the lambda has to call itself through the captured name. It
    // recurses once per nesting level, so the depth argument also sets how much stack the walk
    // needs.
    std::function<void(const JSONResponseExplorerNode&)> walk = [&](const JSONResponseExplorerNode& node) {
        ++nodes;
        steps += node.path.size();
        for (const auto& child : node.children)
            walk(child);
    };
    // Without a root the walk and the outline are skipped, and the line below still prints, with
    // zero counts.
    if (root)
        walk(*root);
    const qsizetype rows = root ? JSONResponseExplorerOutline(*root).rows().size() : 0;
    std::printf("%lld bytes: %lld nodes, %lld path steps, %lld rows shown; parsed in %lld ms, %lld ms in all\n",
        qsizetype(text.toUtf8().size()), nodes, steps, rows, parsed, timer.elapsed());
    return 0;
}
