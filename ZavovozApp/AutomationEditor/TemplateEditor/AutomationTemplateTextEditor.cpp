#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"

#include "AutomationEditor/TemplateEditor/AutomationTemplateSuggestionPopup.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTokenAttachment.h"
#include "AutomationEditor/ValuePicker/AutomationValuePickerContent.h"
#include "DesignSystem/DesignTokens.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

constexpr int editorTextInset = 8;
constexpr int editorScrollingHeight = 60;
const QString templateMimeType = QStringLiteral("application/x-zavovoz-template");

bool isReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

AutomationTemplateTextEditor::AutomationTemplateTextEditor(const QString& storageText,
    std::function<void(const QString&)> write, const AutomationTemplateTokenSources& sources, int height,
    int trailingAccessoryInset, const QString& accessibilityLabel, QWidget* parent)
    : QTextEdit(parent)
    , m_write(std::move(write))
    , m_sources(sources)
    , m_roots(AutomationValuePickerContent::rootNodes(sources))
    , m_sourcesSignature(optionsSignature(sources))
    , m_trailingInset(trailingAccessoryInset)
    , m_caretBlink(new QTimer(this))
{
    setFont(DesignTokens::inputFont.font());
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setTabChangesFocus(false);
    setAccessibleName(accessibilityLabel);
    setAccessibleDescription(QStringLiteral("Type a left brace to choose a value"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(height > editorScrollingHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(editorTextInset);
    document()->setDefaultFont(DesignTokens::inputFont.font());
    AutomationTemplateChipHandler::install(document());
    // The text edit's own caret takes the text colour; this one is drawn in the accent blue.
    setCursorWidth(0);
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    m_caretBlink->setInterval(flash > 0 ? flash / 2 : 0);
    connect(m_caretBlink, &QTimer::timeout, this, [this] {
        m_caretShown = !m_caretShown;
        viewport()->update(caretRect());
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &AutomationTemplateTextEditor::showCaretNow);
    connect(this, &QTextEdit::textChanged, this, &AutomationTemplateTextEditor::textDidChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, &AutomationTemplateTextEditor::selectionDidChange);
    connect(this, &QTextEdit::selectionChanged, this, &AutomationTemplateTextEditor::selectionDidChange);
    // Opening the editor writes nothing.
    render(storageText);
    updateTextContainerSize();
}

void AutomationTemplateTextEditor::setTemplate(const QString& storageText) { renderIfChanged(storageText); }

void AutomationTemplateTextEditor::setSources(const AutomationTemplateTokenSources& sources)
{
    m_sources = sources;
    m_roots = AutomationValuePickerContent::rootNodes(sources);
    m_sourcesSignature = optionsSignature(sources);
    renderIfChanged(m_renderedTemplate);
}

QString AutomationTemplateTextEditor::storageTemplate() const { return zavovoz::storageTemplate(*document()); }

void AutomationTemplateTextEditor::apply(const AutomationTemplateInsertionRequest& request)
{
    if (request.id == m_lastApplied)
        return;
    m_lastApplied = request.id;
    closeSuggestions();
    const QTextCursor cursor = textCursor();
    const int end = document()->characterCount() - 1;
    if (m_hasUserSelection)
        insertToken(request.storageToken, cursor.selectionStart(), cursor.selectionEnd());
    else
        insertToken(request.storageToken, end, end);
}

bool AutomationTemplateTextEditor::isShowingSuggestions() const { return m_popup && m_popup->isVisible(); }

AutomationTemplateSuggestionPopup* AutomationTemplateTextEditor::suggestionPopup() const { return m_popup; }

AutomationValuePickerContentView* AutomationTemplateTextEditor::suggestions() const
{
    return isShowingSuggestions() ? m_popup->picker() : nullptr;
}

std::optional<AutomationTemplateSuggestionContext> AutomationTemplateTextEditor::templateSuggestionContext(
    const QString& text, int selectionStart, int selectionEnd)
{
    if (selectionStart != selectionEnd || selectionEnd > text.size() || selectionEnd <= 0)
        return std::nullopt;
    const int caret = selectionEnd;
    const qsizetype brace = text.lastIndexOf(u'{', caret - 1);
    if (brace < 0)
        return std::nullopt;
    const QString query = text.mid(brace + 1, caret - brace - 1);
    if (query.contains(u'}') || query.contains(u'\n') || query.contains(QChar::ObjectReplacementCharacter))
        return std::nullopt;
    return AutomationTemplateSuggestionContext { int(brace), caret - int(brace), query };
}

QString AutomationTemplateTextEditor::optionsSignature(const AutomationTemplateTokenSources& sources)
{
    QStringList fields;
    for (const LinkedRecordFieldOption& field : sources.fieldOptions)
        fields.append(UuidText::format(field.id) + u':' + field.name);
    QStringList triggers;
    for (const AutomationTriggerOutputOption& option : sources.triggerOutputOptions)
        triggers.append(QStringLiteral("webhookPayload:Webhook payload:") + option.sampleValue);
    QStringList steps;
    for (const AutomationActionOutputOption& option : sources.actionOutputOptions)
        steps.append(option.id() + u':' + option.outputTitle() + u':' + option.displayTitle());
    return fields.join(u'|') + u'#' + triggers.join(u'|') + u'#' + steps.join(u'|');
}

bool AutomationTemplateTextEditor::event(QEvent* event)
{
    // Escape closes the list before a dialog's shortcut can take it.
    if (event->type() == QEvent::ShortcutOverride && isShowingSuggestions()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || isReturnKey(key->key()) || key->key() == Qt::Key_Tab) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void AutomationTemplateTextEditor::keyPressEvent(QKeyEvent* event)
{
    m_hasUserSelection = true;
    if (handleSuggestionKey(event)) {
        event->accept();
        return;
    }
    if (isReturnKey(event->key())) {
        // Shift+Return would be a soft line break (U+2028), and the text edit's own break copies
        // the line ending of the line it splits ("\r\n" of a pasted template); every line break
        // typed here is "\n".
        Qt::KeyboardModifiers modifiers = event->modifiers();
        modifiers.setFlag(Qt::ShiftModifier, false);
        const QKeyEvent plain(event->type(), event->key(), modifiers, event->text());
        if (!isReadOnly() && plain.matches(QKeySequence::InsertParagraphSeparator)) {
            QTextCursor cursor = textCursor();
            cursor.insertBlock(lineBlockFormat(), plainTemplateTextFormat());
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void AutomationTemplateTextEditor::mousePressEvent(QMouseEvent* event)
{
    m_hasUserSelection = true;
    m_pressTakenByChip = false;
    if (event->button() == Qt::LeftButton) {
        if (const auto hit = chipAt(event->position().toPoint())) {
            // A chip is never selected or dragged by a single click: the caret goes beside it.
            closeSuggestions();
            setFocus(Qt::MouseFocusReason);
            QTextCursor caret(document());
            caret.setPosition(hit->point.x() < hit->rect.center().x() ? hit->position : hit->position + 1);
            setTextCursor(caret);
            m_pressTakenByChip = true;
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

void AutomationTemplateTextEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressTakenByChip = false;
    if (event->button() == Qt::LeftButton) {
        if (const auto hit = chipAt(event->position().toPoint())) {
            QTextCursor chip(document());
            chip.setPosition(hit->position);
            chip.setPosition(hit->position + 1, QTextCursor::KeepAnchor);
            setTextCursor(chip);
            m_hasUserSelection = true;
            m_pressTakenByChip = true;
            showSuggestions(QString(), hit->position, hit->position + 1);
            event->accept();
            return;
        }
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void AutomationTemplateTextEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressTakenByChip) {
        event->accept();
        return;
    }
    QTextEdit::mouseMoveEvent(event);
}

void AutomationTemplateTextEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (std::exchange(m_pressTakenByChip, false)) {
        event->accept();
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

void AutomationTemplateTextEditor::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    showCaretNow();
}

void AutomationTemplateTextEditor::focusOutEvent(QFocusEvent* event)
{
    closeSuggestions();
    m_caretBlink->stop();
    m_caretShown = false;
    viewport()->update();
    QTextEdit::focusOutEvent(event);
}

QRect AutomationTemplateTextEditor::caretRect() const
{
    const QRect line = cursorRect();
    return { line.x(), line.y(), 1, line.height() };
}

void AutomationTemplateTextEditor::showCaretNow()
{
    if (!hasFocus())
        return;
    m_caretShown = true;
    if (m_caretBlink->interval() > 0)
        m_caretBlink->start();
    viewport()->update();
}

void AutomationTemplateTextEditor::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (!m_caretShown || !hasFocus() || textCursor().hasSelection())
        return;
    QPainter painter(viewport());
    painter.fillRect(caretRect(), DesignTokens::blue.resolved());
}

void AutomationTemplateTextEditor::hideEvent(QHideEvent* event)
{
    closeSuggestions();
    QTextEdit::hideEvent(event);
}

void AutomationTemplateTextEditor::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    updateTextContainerSize();
}

QMimeData* AutomationTemplateTextEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const QString text = zavovoz::storageTemplate(*document(), cursor.selectionStart(), cursor.selectionEnd());
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(templateMimeType, text.toUtf8());
    return data;
}

bool AutomationTemplateTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(templateMimeType) || source->hasText();
}

void AutomationTemplateTextEditor::insertFromMimeData(const QMimeData* source)
{
    const QString text
        = source->hasFormat(templateMimeType) ? QString::fromUtf8(source->data(templateMimeType)) : source->text();
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertAttributedTemplate(cursor, text, m_sources);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void AutomationTemplateTextEditor::render(const QString& storageText)
{
    m_isApplyingUpdate = true;
    const bool appended = storageText.startsWith(m_renderedTemplate);
    const int location = textCursor().position();
    // Replacing the whole text is no edit of the person's: it leaves no undo step behind.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(plainTemplateTextFormat());
    insertAttributedTemplate(cursor, storageText, m_sources);
    document()->setUndoRedoEnabled(true);
    m_renderedTemplate = storageText;
    m_renderedSignature = m_sourcesSignature;
    const int end = document()->characterCount() - 1;
    QTextCursor caret(document());
    caret.setPosition(appended || location > end ? end : location);
    setTextCursor(caret);
    m_isApplyingUpdate = false;
}

void AutomationTemplateTextEditor::renderIfChanged(const QString& storageText)
{
    if (storageText == m_renderedTemplate && m_sourcesSignature == m_renderedSignature)
        return;
    render(storageText);
}

void AutomationTemplateTextEditor::publish()
{
    m_renderedTemplate = storageTemplate();
    if (m_write)
        m_write(m_renderedTemplate);
}

void AutomationTemplateTextEditor::textDidChange()
{
    if (m_isApplyingUpdate)
        return;
    m_hasUserSelection = true;
    // An undo or redo leaves steps to redo; what it brings back stays as it was, so that undo
    // takes a chip back to the typed text instead of making the chip again at once.
    const bool undoneOrRedone = document()->availableRedoSteps() > 0;
    if (!undoneOrRedone && completeTypedToken())
        return;
    publish();
    refreshSuggestions();
}

void AutomationTemplateTextEditor::selectionDidChange()
{
    keepTypingPlain();
    if (m_isApplyingUpdate)
        return;
    m_hasUserSelection = true;
    refreshSuggestions();
}

void AutomationTemplateTextEditor::keepTypingPlain()
{
    // Text typed right after a chip would take the chip's format; it stays plain text.
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && AutomationTemplateTokenAttachment::from(cursor.charFormat()))
        setCurrentCharFormat(plainTemplateTextFormat());
}

void AutomationTemplateTextEditor::insertToken(const QString& storageToken, int start, int end)
{
    const int length = document()->characterCount() - 1;
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    m_isApplyingUpdate = true;
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertAttributedTemplate(cursor, storageToken, m_sources);
    cursor.endEditBlock();
    setTextCursor(cursor);
    m_hasUserSelection = true;
    m_isApplyingUpdate = false;
    publish();
    refreshSuggestions();
}

void AutomationTemplateTextEditor::updateTextContainerSize()
{
    if (m_trailingInset <= 0) {
        setLineWrapMode(QTextEdit::WidgetWidth);
        return;
    }
    // The document's width takes in its margins on both sides; the lines keep the rest.
    const int margins = 2 * editorTextInset;
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(std::max(margins, viewport()->width() - m_trailingInset));
}

QString AutomationTemplateTextEditor::rawText() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

std::optional<AutomationTemplateTextEditor::ChipHit> AutomationTemplateTextEditor::chipAt(
    const QPoint& viewportPoint) const
{
    if (document()->isEmpty())
        return std::nullopt;
    const QPointF point
        = QPointF(viewportPoint) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(point, Qt::FuzzyHit);
    const int length = document()->characterCount() - 1;
    // The nearest caret place lies before or after the character under the pointer.
    for (const int position : { hit, hit - 1 }) {
        if (position < 0 || position >= length
            || document()->characterAt(position) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor after(document());
        after.setPosition(position + 1);
        if (!AutomationTemplateTokenAttachment::from(after.charFormat()))
            continue;
        const QTextBlock block = document()->findBlock(position);
        const QTextLayout* layout = block.layout();
        const int inBlock = position - block.position();
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        const qreal left = line.cursorToX(inBlock);
        const qreal right = line.cursorToX(inBlock + 1);
        QRectF rect(QPointF(std::min(left, right), line.y()), QPointF(std::max(left, right), line.y() + line.height()));
        rect.translate(layout->position());
        if (rect.isEmpty())
            continue;
        if (rect.adjusted(-2, -4, 2, 4).contains(point))
            return ChipHit { position, rect, point };
    }
    return std::nullopt;
}

bool AutomationTemplateTextEditor::completeTypedToken()
{
    const QTextCursor cursor = textCursor();
    const int caret = cursor.position();
    if (cursor.hasSelection() || caret < 2)
        return false;
    const QString text = rawText();
    if (caret > text.size() || text.at(caret - 1) != u'}')
        return false;
    const qsizetype brace = text.lastIndexOf(u'{', caret - 2);
    if (brace < 0)
        return false;
    const QString query = TextServices::trimmed(text.mid(brace + 1, caret - 2 - brace));
    if (query.isEmpty() || query.contains(u'\n')) {
        closeSuggestions();
        return false;
    }
    const auto match = AutomationValuePickerContent::exactMatch(query, m_roots);
    if (!match || !match->selection) {
        closeSuggestions();
        return false;
    }
    insertToken(match->selection->templateToken(), int(brace), caret);
    closeSuggestions();
    return true;
}

void AutomationTemplateTextEditor::refreshSuggestions()
{
    const QTextCursor cursor = textCursor();
    if (const auto context = templateSuggestionContext(rawText(), cursor.selectionStart(), cursor.selectionEnd()))
        showSuggestions(context->query, context->start, context->start + context->length);
    else
        closeSuggestions();
}

void AutomationTemplateTextEditor::showSuggestions(const QString& query, int start, int end)
{
    if (m_roots.isEmpty()) {
        closeSuggestions();
        return;
    }
    const std::pair<int, int> range { start, end };
    const bool unchanged = isShowingSuggestions() && query == m_currentQuery && m_suggestionRange == range;
    m_currentQuery = query;
    m_suggestionRange = range;
    if (!m_popup) {
        m_popup = new AutomationTemplateSuggestionPopup(this);
        connect(m_popup->picker(), &AutomationValuePickerContentView::selected, this,
            &AutomationTemplateTextEditor::chooseSuggestion);
    }
    if (!unchanged)
        m_popup->showContent(m_roots, query);
    m_popup->place(suggestionAnchor(start, end));
    if (m_popup->isVisible())
        return;
    m_popup->show();
    // Said once per opening, not for every narrowing of the query.
    QAccessibleEvent announcement(m_popup.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&announcement);
}

void AutomationTemplateTextEditor::closeSuggestions()
{
    if (m_popup)
        m_popup->hide();
    m_suggestionRange.reset();
    m_currentQuery.clear();
}

void AutomationTemplateTextEditor::chooseSuggestion(const AutomationValuePickerSelection& selection)
{
    const QTextCursor cursor = textCursor();
    const auto [start, end] = m_suggestionRange.value_or(std::pair { cursor.selectionStart(), cursor.selectionEnd() });
    insertToken(selection.templateToken(), start, end);
    closeSuggestions();
}

bool AutomationTemplateTextEditor::handleSuggestionKey(QKeyEvent* event)
{
    if (!isShowingSuggestions())
        return false;
    if (event->key() == Qt::Key_Escape) {
        closeSuggestions();
        return true;
    }
    if (!isReturnKey(event->key()) && event->key() != Qt::Key_Tab)
        return false;
    const auto first = AutomationValuePickerContent::firstSelectableNode(
        AutomationValuePickerContent::searchResults(m_roots, m_currentQuery));
    if (!first || !first->selection)
        return false;
    const QTextCursor cursor = textCursor();
    const auto [start, end] = m_suggestionRange.value_or(std::pair { cursor.selectionStart(), cursor.selectionEnd() });
    insertToken(first->selection->templateToken(), start, end);
    closeSuggestions();
    return true;
}

QRect AutomationTemplateTextEditor::suggestionAnchor(int start, int end) const
{
    QRect anchor;
    if (isVisible()) {
        QTextCursor from(document());
        from.setPosition(start);
        QTextCursor to(document());
        to.setPosition(end);
        anchor = cursorRect(from);
        const QRect last = cursorRect(to);
        if (last.top() == anchor.top())
            anchor = anchor.united(last);
        anchor.adjust(-2, -2, 2, 2);
    }
    if (anchor.isEmpty())
        anchor = QRect(8, 8, 1, 20);
    return QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size());
}

} // namespace zavovoz
