#pragma once
// The identifiers of one build of a declared template, made up front (fresh field and record
// lists per table, then one table id each), so that options, views, automations and links can
// name any table, field or record before its table exists; and the tables and links built
// from the declaration with them.
// A value for one build; any thread. A name, column or record the declaration does not hold
// throws std::logic_error: a fault of the shipped data, never of the user's.

#include "Model/FieldOptions.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Templates/TemplateLink.h"
#include "Templates/TemplateTableDeclaration.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace zavovoz {

class TemplateBlueprint {
public:
    explicit TemplateBlueprint(QList<TemplateTableDeclaration> tables);

    QUuid tableID(QStringView table) const;
    QUuid fieldID(QStringView table, qint64 column) const;
    QUuid recordID(QStringView table, const TemplateRecordReference& record) const;
    // "{{field:" + the field id in upper case + "}}".
    QString fieldToken(QStringView table, qint64 column) const;

    // The declared table through makeTemplateSheet, with these views (none: the default view).
    SpreadsheetSheet makeSheet(
        QStringView table, const QList<SheetView>& views = {}, const std::optional<QUuid>& activeViewID = {}) const;
    // Every declared table in declaration order, each with only the default view.
    QList<SpreadsheetSheet> makeSheets() const;
    // One link per source record and field, in group order, then record order.
    QList<TemplateLink> makeLinks(const QList<TemplateLinkGroup>& groups) const;

private:
    struct Table {
        TemplateTableDeclaration declaration;
        QUuid id;
        QList<QUuid> fieldIDs;
        QList<QUuid> recordIDs;
    };

    const Table& table(QStringView name) const;
    FieldOptions fieldOptions(const Table& table, const TemplateFieldDeclaration& field) const;

    QList<Table> m_tables;
};

} // namespace zavovoz
