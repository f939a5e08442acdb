#pragma once
// One token of formula text: a number, an identifier (upper-cased), a field reference (the
// trimmed text between braces), a string (escapes resolved) or one of sixteen operators.
// A small value; copy freely, any thread.

#include <QString>

namespace zavovoz {

class FormulaToken {
public:
    enum class Kind {
        number,
        identifier,
        fieldReference,
        string,
        plus,
        minus,
        multiply,
        divide,
        leftParen,
        rightParen,
        colon,
        comma,
        dot,
        ampersand,
        equal,
        notEqual,
        lessThan,
        lessThanOrEqual,
        greaterThan,
        greaterThanOrEqual,
    };

    // An operator token; the kinds with a payload have their own factories.
    explicit FormulaToken(Kind kind)
        : m_kind(kind)
    {
    }
    static FormulaToken number(double value);
    static FormulaToken identifier(QString upperCased);
    static FormulaToken fieldReference(QString name);
    static FormulaToken string(QString content);

    Kind kind() const { return m_kind; }
    double numberValue() const { return m_number; }
    // The payload of identifier, fieldReference and string; empty for the others.
    const QString& text() const { return m_text; }

    // Same kind and payload; numbers by numeric value.
    friend bool operator==(const FormulaToken& left, const FormulaToken& right);

private:
    Kind m_kind;
    double m_number = 0;
    QString m_text;
};

} // namespace zavovoz
