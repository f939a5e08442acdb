#pragma once
// What a kanban view draws: one column per option of the group field (the hidden ones apart),
// then the column of records that match no option, each with its cards; or, when the view is
// not grouped by a single-select field, the board that asks for one.
// Value records; copy freely, any thread.

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

// One non-empty field value under a card's title, trimmed.
struct KanbanCardField {
    QUuid id;
    QString name;
    QString value;

    bool operator==(const KanbanCardField&) const = default;
};

struct KanbanCard {
    QUuid id; // the record
    qint64 row = 0; // the record's 1-based row in the table
    QString title;
    QList<KanbanCardField> fields; // at most four

    bool operator==(const KanbanCard&) const = default;
};

struct KanbanBoardColumn {
    // The option's id as upper-case text, or "uncategorized-" and the group field's id.
    QString id;
    std::optional<QUuid> optionID; // none for the uncategorized column
    std::optional<QString> groupValue; // the text a card moved here gets; none when uncategorized
    QString title;
    QList<KanbanCard> cards; // in the view's display order
    bool isHidden = false;

    bool operator==(const KanbanBoardColumn&) const = default;
};

struct KanbanBoard {
    std::optional<QUuid> groupFieldID;
    QString groupFieldName = QStringLiteral("Status");
    QList<KanbanBoardColumn> columns; // shown options in option order, then the uncategorized one
    QList<KanbanBoardColumn> hiddenColumns;
    bool needsGroupingField = true;
    bool canAddColumns = false;
    // Its cards are being worked out off the main thread; those shown are the last ones.
    bool isLoading = false;

    bool operator==(const KanbanBoard&) const = default;
};

} // namespace zavovoz

Q_DECLARE_TYPEINFO(zavovoz::KanbanCardField, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(zavovoz::KanbanCard, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(zavovoz::KanbanBoardColumn, Q_RELOCATABLE_TYPE);
