#pragma once
// A typed value computed from cell text: a number, a text (kept untrimmed), a date (an
// instant), a boolean, a formula error or nothing. Lives only while the system computes;
// it has no stored form. A small value; copy freely, any thread.

#include "Model/FormulaError.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

namespace zavovoz {

class CellValue {
public:
    // Declaration order is the order of the cases.
    enum class Kind { number, text, date, boolean, error, empty };

    // empty
    CellValue() = default;
    static CellValue number(double value);
    static CellValue text(QString value);
    static CellValue date(const QDateTime& value);
    static CellValue boolean(bool value);
    static CellValue error(FormulaError::Kind kind);
    static CellValue empty();

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    bool isNumber() const { return kind() == Kind::number; }
    bool isText() const { return kind() == Kind::text; }
    bool isDate() const { return kind() == Kind::date; }
    bool isBoolean() const { return kind() == Kind::boolean; }
    bool isError() const { return kind() == Kind::error; }
    bool isEmpty() const { return kind() == Kind::empty; }

    // The payload of the matching case; none for any other case.
    std::optional<double> asNumber() const;
    std::optional<QString> asText() const;
    std::optional<QDateTime> asDate() const;
    std::optional<bool> asBoolean() const;
    std::optional<FormulaError::Kind> asError() const;

    // number: itself; text: the trimmed text as a C-locale number (inf and nan accepted);
    // boolean: 1 or 0; otherwise none.
    std::optional<double> numericValue() const;
    // date: itself; text: CellValueParser::parseDate; otherwise none.
    std::optional<QDateTime> dateValue() const;
    // number: true for exactly 1, false for exactly 0; text: CellValueParser::parseBool;
    // boolean: itself; otherwise none.
    std::optional<bool> boolValue() const;
    // empty, or text whose trimmed form is empty.
    bool isBlank() const;

    // Same case and equal payloads: numbers by ==, so nan never equals itself; texts under
    // canonical equivalence; dates by instant; errors by kind. Not the comparator's "same".
    friend bool operator==(const CellValue& left, const CellValue& right);

private:
    using Payload = std::variant<double, QString, QDateTime, bool, FormulaError::Kind, std::monostate>;
    explicit CellValue(Payload payload)
        : m_payload(std::move(payload))
    {
    }

    Payload m_payload { std::monostate {} };
};

} // namespace zavovoz
