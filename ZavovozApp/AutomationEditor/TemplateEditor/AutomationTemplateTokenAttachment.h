#pragma once
// A token shown as a chip: one object character (U+FFFC) of a text document whose character
// format carries the token's storage text, its title and whether it is missing, drawn by the
// chip handler as a rounded label. Converting a template into a document and back gives the
// template unchanged, each line ending ("\n", "\r\n", "\r", U+2029) as it was. The
// conversions and the values are main-thread only where they measure or paint (fonts).

#include "AutomationEditor/TemplateEditor/AutomationTemplateTokens.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>
#include <optional>

class QPainter;
class QTextCursor;
class QTextDocument;

namespace zavovoz {

class AutomationTemplateTokenAttachment {
public:
    static constexpr int objectType = QTextFormat::UserObject + 1;

    AutomationTemplateTokenAttachment(QString storageToken, QString title, bool isMissing);
    explicit AutomationTemplateTokenAttachment(const AutomationTemplateTokenDescriptor& descriptor);

    // The chip of an object character's format; none for every other format. A chip format
    // without a token (pasted from elsewhere) gives the empty token, which converts to nothing.
    static std::optional<AutomationTemplateTokenAttachment> from(const QTextFormat& format);

    const QString& storageToken() const { return m_storageToken; }
    const QString& title() const { return m_title; }
    bool isMissing() const { return m_isMissing; }
    // "Value " and the title, or "Missing value".
    QString accessibilityDescription() const;

    // The format of the object character: body font, so the chip sits on the line's baseline
    // and reaches the font's descent below it.
    QTextCharFormat format() const;

    // 44 to 238 wide (the label's width plus 18, more than 220 is cut with an ellipsis), 24 high.
    static QSizeF chipSize(const QString& title);
    // The rounded chip in `rect` in the current appearance.
    static void drawChip(QPainter& painter, const QRectF& rect, const QString& title, bool isMissing);
    static QFont labelFont();

private:
    QString m_storageToken;
    QString m_title;
    bool m_isMissing;
};

// Lays out and paints the chips of one document. Register it with install().
class AutomationTemplateChipHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Installs a handler owned by the document.
    static void install(QTextDocument* document);

    QSizeF intrinsicSize(QTextDocument* document, int positionInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int positionInDocument,
        const QTextFormat& format) override;

private:
    using QObject::QObject;
};

// Plain template text: the body font in the text colour of the view's palette.
QTextCharFormat plainTemplateTextFormat();

// Inserts a template at the cursor: text runs as plain text (line endings as new blocks that
// keep the ending), each recognised token as its chip (missing ones titled "Missing variable").
void insertAttributedTemplate(
    QTextCursor& cursor, const QString& storageTemplate, const AutomationTemplateTokenSources& sources);

// The format of a block that follows `lineEndingBefore`; "\n" is the ending of a plain block.
QTextBlockFormat lineBlockFormat(const QString& lineEndingBefore = QStringLiteral("\n"));

// The template of a document, or of the characters from `from` up to `to` (positions of the
// document): chips give their storage tokens, block ends the line ending that began the next
// block, every other character itself.
QString storageTemplate(const QTextDocument& document);
QString storageTemplate(const QTextDocument& document, int from, int to);

} // namespace zavovoz
