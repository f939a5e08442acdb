#pragma once
// A pull reader of UTF-8 XML for the parts a spreadsheet package commonly holds: elements,
// attributes, text with the predefined and numeric references, CDATA, comments and
// processing instructions, checked for well-formedness as it goes. Anything past that (a
// document type, other entities, another encoding, non-ASCII names) and any fault make it
// decline, after which the caller reads the document with the full parser, which decides;
// tokens already given before a decline are to be discarded. Views point into the document,
// which must outlive the reader. One thread at a time.

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace zavovoz {

class XmlByteReader {
public:
    // Character data is one token per run of text between markup, CDATA left out.
    enum class Token { startElement, endElement, characters, endOfDocument, declined };

    // What a spreadsheet part never comes near, and past which either parser's work would grow
    // faster than the document: elements open at once, and attributes on one element (each
    // is checked against the ones before it for a repeat). The reader declines past them.
    static constexpr qsizetype maximumDepth = 256;
    static constexpr qsizetype maximumAttributes = 64;

    explicit XmlByteReader(QByteArrayView document);

    enum class Shape { ordinary, tooComplex, markupInDeclarations };
    // A loose, linear look at the markup of a document on its way to the full parser: past a
    // limit above it is tooComplex; an entity or other declaration holding markup, whose
    // expansions the look cannot count, is markupInDeclarations. Judges nothing else.
    static Shape shapeOf(QByteArrayView document);

    Token readNext();
    // The element's name as spelled, prefix included; for start and end elements.
    QByteArrayView name() const { return m_name; }
    // The attribute of the current start element as written between its quotes; none when
    // absent.
    std::optional<QByteArrayView> rawAttribute(QByteArrayView name) const;
    // Its value with references resolved and white space normalised as XML asks.
    static QString attributeValue(QByteArrayView raw);
    // True when the raw value reads the same resolved: no reference, no white space control.
    static bool isPlainAttribute(QByteArrayView raw);
    // Appends the current characters token, references resolved and line ends as LF.
    void appendText(QString& to) const;

private:
    struct Attribute {
        QByteArrayView name;
        QByteArrayView value;
    };
    Token decline();
    Token startTag();
    Token endTag();
    bool skipMarkup(); // comment, CDATA, processing instruction; false on a fault
    bool readName(QByteArrayView& name);
    void skipSpace();

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    QByteArrayView m_name;
    QByteArrayView m_text;
    std::vector<Attribute> m_attributes;
    std::vector<QByteArrayView> m_open;
    bool m_rootSeen = false;
    bool m_pendingEnd = false;
    bool m_declined = false;
};

} // namespace zavovoz
