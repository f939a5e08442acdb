#pragma once
// What the hosted import service answers for one Google Sheets link: the sheet's source and a
// whole project (tables with typed fields and records, record links, warnings), decoded
// strictly from its JSON. A value; copy freely, any thread.

#include "Model/SpreadsheetSheet.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct GoogleSheetsImportResponse {
    struct Source {
        QString type;
        QString spreadsheetId;
    };
    struct Field {
        struct LinkedRecord {
            QUuid targetTableId;
            std::optional<QUuid> displayFieldId;
            bool allowsMultiple = false;
        };
        struct Lookup {
            QUuid linkedFieldId;
            QUuid targetFieldId;
        };
        std::optional<QUuid> id;
        QString name;
        QString type; // a column-type name, matched exactly
        std::optional<QStringList> options;
        std::optional<LinkedRecord> linkedRecord;
        std::optional<Lookup> lookup;
    };
    struct Record {
        std::optional<QUuid> id;
        QHash<QString, QString> cells; // field name to the text the service read
    };
    struct Table {
        std::optional<QUuid> id;
        QString name;
        QList<Field> fields; // column order
        QList<Record> records; // row order

        // The table as the application keeps it: a header row of field names, one row per
        // record below it, typed columns with their options, one default view. Never fails.
        SpreadsheetSheet makeSheet() const;
    };
    struct Link {
        QUuid sourceRecordId;
        QUuid sourceFieldId;
        QList<QUuid> targetRecordIds;
    };
    struct Warning {
        QString code;
        QString message;
        std::optional<QUuid> tableId;
        std::optional<QUuid> fieldId;
        std::optional<QUuid> recordId;
        std::optional<QString> formula;
    };
    struct Project {
        QString name;
        QList<Table> tables;
        std::optional<QList<Link>> links;
        std::optional<QList<Warning>> warnings;
    };

    Source source;
    Project project;
    // Not part of the JSON: the service's request identifier from the answer's header.
    std::optional<QString> apiRequestID;

    // A missing required key, a value of the wrong JSON type or an identifier that is not a
    // UUID fails the whole answer: throws ModelDecodingError naming the place.
    static GoogleSheetsImportResponse fromJson(const QByteArray& body);

    // "api_request_id=… project=\"…\" tables=N fields=N records=N non_empty_cells=N links=N
    // warnings=N" for the console trail.
    QString logSummary() const;
};

} // namespace zavovoz
