#pragma once
// The cases of tests that hold an order kept up through edits against the order computed
// afresh: rules with fresh ids, named views and changes, and names that sort apart only by
// case, accents and digit runs.

#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

namespace zavovoz::testing {

inline ViewSortRule sortRule(qint64 column, ViewSortDirection direction)
{
    return ViewSortRule { QUuid::createUuid(), column, direction };
}

inline ViewFilterRule filterRule(qint64 column, ViewFilterOperation operation, const QString& value)
{
    return ViewFilterRule(QUuid::createUuid(), column, operation, value);
}

// A view of the case table, its name for the trace.
struct ViewCase {
    const char* name;
    QList<ViewFilterRule> filters;
    QList<ViewSortRule> sorts;
};

// A named change of the case table: its edits, applied in order.
template <class Edit> struct ChangeCase {
    const char* name;
    QList<Edit> edits;
};

// Case, accents, digit runs and ties.
inline QStringList sortCaseNames()
{
    return { "alpha", "Beta", "Äpfel", "apfel", "item 10", "item 9", "Gamma", "beta" };
}

} // namespace zavovoz::testing
