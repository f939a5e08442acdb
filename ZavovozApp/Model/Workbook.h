#pragma once
// The whole project document in memory: a name, the tables, the active table, the project's
// automations and the record links between tables, with a format version. Every way of making
// one goes through the normalising constructor, so a workbook has a non-blank name, at least
// one table, tables with a default and a valid active view, a valid active table and its
// automations in their settled order.
// A value on shared data: copies are O(1) until one of them changes. Copies may be used on
// different threads; one object is not changed from two threads at once.

#include "Model/Automation/Automation.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/WorkbookRecordLink.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <optional>

namespace zavovoz {

class Workbook {
public:
    // Version 1, "Untitled", one default table.
    Workbook();
    // The normalising constructor: trimmed name ("Untitled" when blank), a default table when
    // there is none, views normalised in every table, automations sorted and renumbered, the
    // active index clamped into the tables. Version and links are stored as given.
    Workbook(qint64 version, const QString& name, QList<SpreadsheetSheet> sheets, qint64 activeSheetIndex,
        QList<Automation> automations, QList<WorkbookRecordLink> recordLinks);
    Workbook(const Workbook& other);
    Workbook(Workbook&& other) noexcept;
    Workbook& operator=(const Workbook& other);
    Workbook& operator=(Workbook&& other) noexcept;
    ~Workbook();
    void swap(Workbook& other) noexcept { d.swap(other.d); }

    // Fields. Setters store as given; callers that change the tables keep the active index
    // within them. On a temporary workbook (one a store hands out, which a later operation of
    // the store replaces) the lists and the active table come back as values, so a reference
    // bound to them keeps them alive instead of pointing into the replaced workbook; changing
    // a temporary, whose change would be lost, does not compile.
    qint64 version() const;
    void setVersion(qint64 version) &;
    const QString& name() const&;
    QString name() const&&;
    void setName(const QString& name) &;
    const QList<SpreadsheetSheet>& sheets() const&;
    QList<SpreadsheetSheet> sheets() const&&;
    QList<SpreadsheetSheet>& mutableSheets() &;
    void setSheets(QList<SpreadsheetSheet> sheets) &;
    qint64 activeSheetIndex() const;
    void setActiveSheetIndex(qint64 index) &;
    const QList<Automation>& automations() const&;
    QList<Automation> automations() const&&;
    QList<Automation>& mutableAutomations() &;
    void setAutomations(QList<Automation> automations) &;
    const QList<WorkbookRecordLink>& recordLinks() const&;
    QList<WorkbookRecordLink> recordLinks() const&&;
    QList<WorkbookRecordLink>& mutableRecordLinks() &;
    void setRecordLinks(QList<WorkbookRecordLink> links) &;

    // The table at the active index; assigning replaces that table.
    const SpreadsheetSheet& activeSheet() const&;
    SpreadsheetSheet activeSheet() const&&;
    void setActiveSheet(const SpreadsheetSheet& sheet) &;
    // The position of the first table with this id; none when no table has it.
    std::optional<qsizetype> indexOfSheet(const QUuid& sheetID) const;

    // Sorted by order, then creation time, then identifier text, and renumbered from 0.
    static QList<Automation> normalizedAutomationOrder(QList<Automation> automations);

    bool operator==(const Workbook& other) const;

    QJsonObject toJson() const;
    // Lenient: a missing or null key takes its default; a present malformed value (a table,
    // automation or link among them) fails the whole decode. The result is normalised by the
    // constructor; trailing columns are not trimmed.
    static Workbook fromJson(const QJsonValue& json);

private:
    class Data;
    QSharedDataPointer<Data> d;
};

} // namespace zavovoz

Q_DECLARE_TYPEINFO(zavovoz::Workbook, Q_RELOCATABLE_TYPE);
