#include "AutomationEditor/TemplateEditor/AutomationTemplateTokenAttachment.h"

#include "DesignSystem/DesignTokens.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <utility>

namespace zavovoz {

namespace {

enum ChipProperty {
    chipStorageTokenProperty = QTextFormat::UserProperty + 1,
    chipTitleProperty,
    chipMissingProperty,
};

// The line ending that ends the block before, on the block it begins; a block without it
// follows a "\n". Deleting a line ending deletes its block and the ending with it, and a new
// block made by typing does not carry it.
constexpr int lineEndingBeforeProperty = QTextFormat::UserProperty + 10;

constexpr qreal chipHeight = 24;
constexpr qreal chipMinimumWidth = 44;
constexpr qreal chipLabelPadding = 9;
constexpr qreal chipLabelMaximum = 220;
constexpr qreal chipBelowBaseline = 5;

} // namespace

AutomationTemplateTokenAttachment::AutomationTemplateTokenAttachment(
    QString storageToken, QString title, bool isMissing)
    : m_storageToken(std::move(storageToken))
    , m_title(std::move(title))
    , m_isMissing(isMissing)
{
}

AutomationTemplateTokenAttachment::AutomationTemplateTokenAttachment(
    const AutomationTemplateTokenDescriptor& descriptor)
    : AutomationTemplateTokenAttachment(descriptor.storageToken, descriptor.title, descriptor.isMissing)
{
}

std::optional<AutomationTemplateTokenAttachment> AutomationTemplateTokenAttachment::from(const QTextFormat& format)
{
    if (format.objectType() != objectType)
        return std::nullopt;
    return AutomationTemplateTokenAttachment(format.stringProperty(chipStorageTokenProperty),
        format.stringProperty(chipTitleProperty), format.boolProperty(chipMissingProperty));
}

QString AutomationTemplateTokenAttachment::accessibilityDescription() const
{
    return m_isMissing ? QStringLiteral("Missing value") : QStringLiteral("Value ") + m_title;
}

QTextCharFormat AutomationTemplateTokenAttachment::format() const
{
    QTextCharFormat format = plainTemplateTextFormat();
    format.setObjectType(objectType);
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    format.setProperty(chipStorageTokenProperty, m_storageToken);
    format.setProperty(chipTitleProperty, m_title);
    format.setProperty(chipMissingProperty, m_isMissing);
    format.setToolTip(accessibilityDescription());
    return format;
}

QFont AutomationTemplateTokenAttachment::labelFont() { return DesignTokens::captionFont.font(); }

QSizeF AutomationTemplateTokenAttachment::chipSize(const QString& title)
{
    const qreal labelWidth = std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(title));
    const qreal width = labelWidth > chipLabelMaximum ? chipLabelMaximum + 2 * chipLabelPadding
                                                      : std::max(labelWidth + 2 * chipLabelPadding, chipMinimumWidth);
    return { width, chipHeight };
}

void AutomationTemplateTokenAttachment::drawChip(
    QPainter& painter, const QRectF& rect, const QString& title, bool isMissing)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(rect.x() + 0.5, rect.y() + 0.5, rect.width() - 1, chipHeight - 1);
    QPainterPath shape;
    shape.addRoundedRect(body, 6, 6);
    painter.fillPath(shape, (isMissing ? DesignTokens::secondaryBackground : DesignTokens::blueSoft).resolved());
    painter.setPen(QPen((isMissing ? DesignTokens::borderStrong : DesignTokens::blueMedium).resolved(), 1));
    painter.drawPath(shape);
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(DesignTokens::textPrimary.resolved());
    const QRectF label(rect.x() + chipLabelPadding, rect.y() + 4, rect.width() - 2 * chipLabelPadding, 16);
    painter.drawText(
        label, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font).elidedText(title, Qt::ElideRight, label.width()));
    painter.restore();
}

void AutomationTemplateChipHandler::install(QTextDocument* document)
{
    document->documentLayout()->registerHandler(
        AutomationTemplateTokenAttachment::objectType, new AutomationTemplateChipHandler(document));
}

QSizeF AutomationTemplateChipHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const auto chip = AutomationTemplateTokenAttachment::from(format);
    return chip ? AutomationTemplateTokenAttachment::chipSize(chip->title()) : QSizeF();
}

void AutomationTemplateChipHandler::drawObject(
    QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    // The layout sets an object's bottom on the baseline; the chip reaches below it, so that its
    // title stands on the line's text baseline.
    if (const auto chip = AutomationTemplateTokenAttachment::from(format))
        AutomationTemplateTokenAttachment::drawChip(
            *painter, rect.translated(0, chipBelowBaseline), chip->title(), chip->isMissing());
}

QTextCharFormat plainTemplateTextFormat()
{
    QTextCharFormat format;
    format.setFont(DesignTokens::inputFont.font());
    return format;
}

void insertAttributedTemplate(
    QTextCursor& cursor, const QString& storageTemplate, const AutomationTemplateTokenSources& sources)
{
    const QTextCharFormat plain = plainTemplateTextFormat();
    for (const AutomationTemplateSegment& segment : parseTemplateTokens(storageTemplate, sources)) {
        if (segment.token) {
            cursor.insertText(
                QString(QChar::ObjectReplacementCharacter), AutomationTemplateTokenAttachment(*segment.token).format());
            continue;
        }
        // Every character that a text cursor takes for a block break starts a new block here,
        // "\r\n" as one, so that inserting the text itself makes no block the template lacks.
        const QString& text = segment.text;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator && c != QChar(0xFDD0) && c != QChar(0xFDD1))
                continue;
            const qsizetype length = c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
            if (i > start)
                cursor.insertText(text.mid(start, i - start), plain);
            cursor.insertBlock(lineBlockFormat(text.mid(i, length)), plain);
            i += length - 1;
            start = i + 1;
        }
        if (start < text.size())
            cursor.insertText(text.mid(start), plain);
    }
}

QTextBlockFormat lineBlockFormat(const QString& lineEndingBefore)
{
    QTextBlockFormat format;
    if (lineEndingBefore != u"\n")
        format.setProperty(lineEndingBeforeProperty, lineEndingBefore);
    return format;
}

QString storageTemplate(const QTextDocument& document)
{
    return storageTemplate(document, 0, document.characterCount() - 1);
}

QString storageTemplate(const QTextDocument& document, int from, int to)
{
    QString text;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        // The end of the block before, one position back.
        if (block.position() > from) {
            const QVariant ending = block.blockFormat().property(lineEndingBeforeProperty);
            text += ending.isValid() ? ending.toString() : QStringLiteral("\n");
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start >= end)
                continue;
            const QString part = fragment.text().mid(start - fragment.position(), end - start);
            const auto chip = AutomationTemplateTokenAttachment::from(fragment.charFormat());
            if (!chip) {
                text += part;
                continue;
            }
            // Equal chips side by side share one fragment; every object character is a chip.
            for (const QChar character : part)
                text += character == QChar::ObjectReplacementCharacter ? chip->storageToken() : QString(character);
        }
    }
    return text;
}

} // namespace zavovoz
