#pragma once
// The compact form in which a built-in template declares its tables as data: per table its
// name, its fields (name, type and settings, column 1 first) and its records as rows of raw
// texts; and its record links as groups of forward lists. Tables are named by their names,
// fields by 1-based column, records by their column-1 text or by 1-based number.
// TemplateBlueprint turns a declaration into identifiers, tables and links.
// Values; copy freely, any thread.

#include "Model/SheetColumnType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace zavovoz {

enum class TemplateLinkCount { one, several };

// A linkedRecord field: its target table, the target's field that links back, and the target
// field that names a linked record.
struct TemplateLinkDeclaration {
    QString targetTable;
    qint64 inverseColumn = 0;
    TemplateLinkCount count = TemplateLinkCount::several;
    qint64 displayColumn = 1;
};

// A lookup field: the link field of its own table to follow, and the field of that link's
// target table to show.
struct TemplateLookupDeclaration {
    qint64 linkColumn = 0;
    qint64 targetColumn = 0;
};

// A button field: sends no message of its own (an automation's button-click trigger names it).
struct TemplateButtonDeclaration {
    QString label;
};

struct TemplateFieldDeclaration {
    QString name;
    SheetColumnType type = SheetColumnType::text;
    QStringList selectLabels; // singleSelect and multiSelect
    std::optional<TemplateLinkDeclaration> link;
    std::optional<TemplateLookupDeclaration> lookup;
    std::optional<TemplateButtonDeclaration> button;

    TemplateFieldDeclaration(const char* name, SheetColumnType type = SheetColumnType::text)
        : name(QString::fromUtf8(name))
        , type(type)
    {
    }
    TemplateFieldDeclaration(const char* name, SheetColumnType type, QStringList selectLabels)
        : name(QString::fromUtf8(name))
        , type(type)
        , selectLabels(std::move(selectLabels))
    {
    }
    TemplateFieldDeclaration(const char* name, TemplateLinkDeclaration link)
        : name(QString::fromUtf8(name))
        , type(SheetColumnType::linkedRecord)
        , link(std::move(link))
    {
    }
    TemplateFieldDeclaration(const char* name, TemplateLookupDeclaration lookup)
        : name(QString::fromUtf8(name))
        , type(SheetColumnType::lookup)
        , lookup(lookup)
    {
    }
    TemplateFieldDeclaration(const char* name, TemplateButtonDeclaration button)
        : name(QString::fromUtf8(name))
        , type(SheetColumnType::button)
        , button(std::move(button))
    {
    }
};

struct TemplateTableDeclaration {
    QString name;
    QList<TemplateFieldDeclaration> fields; // column 1 first
    QList<QStringList> rows; // one per record, the n-th text for column n; "" is no cell
};

// A record of a declared table: the one whose column-1 text is this, or the n-th (from 1).
struct TemplateRecordReference {
    std::variant<QString, qint64> record;

    TemplateRecordReference(const char* name)
        : record(QString::fromUtf8(name))
    {
    }
    TemplateRecordReference(const QString& name)
        : record(name)
    {
    }
    TemplateRecordReference(int number)
        : record(qint64(number))
    {
    }
};

// The forward list of one source record.
struct TemplateRecordLinks {
    TemplateRecordReference source;
    QList<TemplateRecordReference> targets;
};

// The links of one link field, records in writing order.
struct TemplateLinkGroup {
    QString table;
    qint64 column = 0;
    QList<TemplateRecordLinks> links;
};

} // namespace zavovoz
