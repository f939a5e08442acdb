/*
 * Runs XmlByteReader and QXmlStreamReader over the same bytes and reduces each run to a list of
 * text lines, so two readers with different interfaces can be compared with one equality. A reader
 * that gives up yields no list at all, which keeps a refusal apart from a list of events. The
 * first test wants equal lists for documents the byte reader accepts. The second wants a refusal,
 * and uses the full parser's verdict to separate faulty documents from sound ones the byte reader
 * does not cover.
 */
#include "ImportExport/XmlByteReader.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Element starts with the attributes asked for, character data (CDATA left out, adjacent
// runs joined) and element ends, as one list of lines; none when the byte reader declines.
const QList<QByteArray> askedAttributes = { "r", "t", "x:id", "a" };

// The two readers need not split text at the same places, so a piece that follows another goes
// onto the same line: "a" then "b" gives "text ab". A start or end line in between makes the next
// piece begin a new line.
void appendCharacters(QStringList& events, const QString& text)
{
    if (!events.isEmpty() && events.last().startsWith(u"text "))
        events.last().append(text);
    else
        events.append(QStringLiteral("text ") + text);
}

std::optional<QStringList> byteReaderEvents(const QByteArray& document)
{
    XmlByteReader reader(document);
    QStringList events;
    while (true) {
        switch (reader.readNext()) {
        case XmlByteReader::Token::startElement: {
            QString line = QStringLiteral("start ") + QString::fromUtf8(reader.name());
            for (const QByteArray& name : askedAttributes) {
                // Attributes are looked up in the order of askedAttributes, not of the document,
                // and fullParserEvents does the same, so the lines can match. The raw bytes are
                // decoded before they are compared, and an absent attribute adds nothing.
                if (const auto raw = reader.rawAttribute(name))
                    line += u' ' + QString::fromUtf8(name) + u'=' + XmlByteReader::attributeValue(*raw) + u';';
            }
            events.append(line);
            break;
        }
        case XmlByteReader::Token::endElement:
            events.append(QStringLiteral("end ") + QString::fromUtf8(reader.name()));
            break;
        case XmlByteReader::Token::characters: {
            QString text;
            reader.appendText(text);
            appendCharacters(events, text);
            break;
        }
        case XmlByteReader::Token::endOfDocument:
            return events;
        // Events gathered before the refusal are dropped, so a document declined at its last byte
        // counts the same as one declined at its first.
        case XmlByteReader::Token::declined:
            return std::nullopt;
        }
    }
}

std::optional<QStringList> fullParserEvents(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    // With namespace processing off, a prefix such as x needs no declaration and names stay as
    // written. Otherwise the sample that uses x:w undeclared would be an error here.
    reader.setNamespaceProcessing(false);
    QStringList events;
    // atEnd is also true after an error, so faulty input ends the loop too and hasError has to
    // tell the two endings apart.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QString line = QStringLiteral("start ") + reader.qualifiedName().toString();
            for (const QByteArray& name : askedAttributes) {
                for (const QXmlStreamAttribute& a : reader.attributes()) {
                    if (a.qualifiedName() == QLatin1StringView(name))
                        line += u' ' + QString::fromUtf8(name) + u'=' + a.value().toString() + u';';
                }
            }
            events.append(line);
            break;
        }
        case QXmlStreamReader::EndElement:
            events.append(QStringLiteral("end ") + reader.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                appendCharacters(events, reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return events;
}

TEST(XmlByteReader, GivesTheFullParsersEventsForWhatItReads)
{
    // Several samples turn on XML's normalisation rules: CR LF or a lone CR in text becomes one
    // line feed, and a literal tab in an attribute becomes a space while a tab written as a
    // reference stays a tab.
    const QByteArray documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w><c r=\"A1\" t=\"s\"><v>0</v></c></w>",
        "\xEF\xBB\xBF<w a='single' r = \"sp aced\"/>",
        "<w><c r=\" B2\t\" t=\"in&#9;line&amp;&lt;&gt;&quot;&apos;\"/></w>",
        "<w a=\"line\r\nend\rand\nnext\">x</w>",
        "<w>a &amp; b &#65;&#x42;&#x1F600; \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 end</w>",
        "<w>one\r\ntwo\rthree\n</w>",
        "<w><!-- note - with dashes --><?pi some data?><v><![CDATA[hidden <x>]]>shown</v></w>",
        "<x:w x:id=\"7\"><x:c/><t xml:space=\"preserve\">  kept  </t></x:w>",
        "<w>\n  <c>\n    <v>1</v>\n  </c>\n</w>\n<!-- after -->\n<?after too?>",
        "<?xml version='1.0'?><w>]]</w>",
        "<w>]] ></w>",
    };
    for (const QByteArray& document : documents) {
        const auto ours = byteReaderEvents(document);
        ASSERT_TRUE(ours) << document.constData();
        // If the full parser rejects a sample, the list "fails" stands in for its events. It
        // equals no real list, because real lines begin with "start ", "end " or "text ".
        EXPECT_EQ(*ours, fullParserEvents(document).value_or(QStringList { "fails" })) << document.constData();
    }
}

TEST(XmlByteReader, DeclinesWhatItDoesNotReadAndEveryFault)
{
    // wellFormed is the verdict expected of the full parser; the byte reader must decline in
    // either case.
    struct Case {
        const char* label;
        QByteArray document;
        bool wellFormed;
    };
    // In the UTF-8 rows, C3 lacks its continuation byte, C0 AF spells a slash in two bytes where
    // one is required, and ED A0 80 encodes half of a surrogate pair.
    const Case cases[] = {
        { "document type", "<!DOCTYPE w [<!ENTITY e \"v\">]><w>&e;</w>", true },
        { "other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w>\xE9</w>", true },
        { "non-ASCII name", "<w><\xC3\xA9l/></w>", true },
        { "undeclared entity", "<w>&nbsp;</w>", false },
        { "uppercase hex reference", "<w>&#X41;</w>", false },
        { "reference to a forbidden character", "<w>&#1;</w>", false },
        { "mismatched end", "<w><c></w></c>", false },
        { "unclosed element", "<w><c>", false },
        { "forbidden control character", "<w>\x0B</w>", false },
        { "broken UTF-8", "<w>\xC3(</w>", false },
        { "overlong UTF-8", "<w>\xC0\xAF</w>", false },
        { "encoded surrogate", "<w>\xED\xA0\x80</w>", false },
        { "repeated attribute", "<w a=\"1\" a=\"2\"/>", false },
        { "attributes without space", "<w a=\"1\"r=\"2\"/>", false },
        { "unquoted attribute", "<w a=1/>", false },
        { "less-than in an attribute", "<w a=\"<\"/>", false },
        { "CDATA end in text", "<w>]]></w>", false },
        { "second root", "<w/><x/>", false },
        { "text outside the root", "<w/>tail", false },
        { "double dash in a comment", "<w><!-- a -- b --></w>", false },
        { "declaration after the start", " <?xml version=\"1.0\"?><w/>", false },
        { "empty document", "", false },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(byteReaderEvents(c.document)) << c.label;
        // Checking the full parser as well proves that a row is declined for the reason its flag
        // gives, not through a slip in the sample.
        EXPECT_EQ(fullParserEvents(c.document).has_value(), c.wellFormed) << c.label;
    }
}

} // namespace
