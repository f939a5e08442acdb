#pragma once
// Select option labels as builders of imported and generated fields take them. Pure, any thread.

#include <QStringList>

namespace zavovoz {

class SelectOptionLabels {
public:
    // Trimmed, blanks dropped, and a label equal to an earlier one but for letter case
    // dropped; the first form of each label is kept, in order of first appearance.
    static QStringList uniqueOptionLabels(const QStringList& labels);
};

} // namespace zavovoz
