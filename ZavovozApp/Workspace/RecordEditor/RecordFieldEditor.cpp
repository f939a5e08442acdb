/*
 * Builds one row of the record form, choosing the control from the field's editability and type
 * and the form's boolean setting. The row holds no draft of its own: each edit leaves as a signal
 * carrying the field's id and the new text, and a link click asks the form for a picker. The form
 * later hands the chosen names back, and the row shows them. Control pointers stay null for the
 * controls a row does not have, so the accessors and setLinkedNames() test them first.
 */
#include "Workspace/RecordEditor/RecordFieldEditor.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetTextArea.h"
#include "Workspace/RecordEditor/RecordFormRules.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace zavovoz {

namespace {

// Shared by the read-only box's size hint and the text area's height, so both stop growing at the
// same number of lines.
constexpr int recordFieldMaxLines = 4;
constexpr int recordFieldReadOnlyHeight = 32;

// The filled box of a field the form does not edit; "Read only" in the muted colour when empty.
class RecordFieldReadOnlyBox : public QWidget {
public:
    RecordFieldReadOnlyBox(const QString& text, const QString& reason)
        : m_text(text)
    {
        setObjectName(QStringLiteral("record-field-read-only"));
        setMinimumHeight(recordFieldReadOnlyHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        if (!reason.isEmpty())
            setToolTip(reason);
        // Colours are resolved in paintEvent(), so a repaint is enough to show them after the
        // appearance changes.
        Appearance::repaintOnChange(this);
    }
    QString shownText() const { return m_text.isEmpty() ? QStringLiteral("Read only") : m_text; }
    // The height follows the line breaks in the text; lines made by word wrap are not counted.
    // "a\nb\nc" has two breaks and so three lines, while ten lines are held to four. The 14 added
    // is the 7 of padding that paintEvent() leaves at the top and again at the bottom, so the two
    // must change together.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(DesignTokens::bodyFont.font());
        const int lines = std::clamp(int(m_text.count(QLatin1Char('\n'))) + 1, 1, recordFieldMaxLines);
        return { 200, std::max(recordFieldReadOnlyHeight, lines * metrics.lineSpacing() + 14) };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), DesignTokens::cornerRadius, DesignTokens::cornerRadius);
        painter.fillPath(shape, DesignTokens::secondaryBackground.resolved());
        painter.setFont(DesignTokens::bodyFont.font());
        painter.setPen((m_text.isEmpty() ? DesignTokens::textTertiary : DesignTokens::textSecondary).resolved());
        painter.drawText(
            rect().adjusted(12, 7, -12, -7), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shownText());
    }

private:
    QString m_text;
};

// The records a linked-record row links, by name; a click opens the picker. Empty, it shows
// the field's name in the muted colour, as an empty text field shows its placeholder.
class RecordFieldLinkBox : public QAbstractButton {
public:
    RecordFieldLinkBox(const QString& text, const QString& placeholder)
        : m_placeholder(placeholder)
    {
        setObjectName(QStringLiteral("record-field-links"));
        setText(text);
        setMinimumHeight(recordFieldReadOnlyHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the box when the pointer enters or leaves; without it the underMouse()
        // fill in paintEvent() could stay stale.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(placeholder);
        setToolTip(QStringLiteral("Choose linked records"));
        Appearance::repaintOnChange(this);
    }
    QSize sizeHint() const override { return { 200, recordFieldReadOnlyHeight }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The border pen is one wide and centred on the path, so the half-unit inset keeps the
        // whole stroke inside the widget instead of clipping its outer half.
        shape.addRoundedRect(
            QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DesignTokens::cornerRadius, DesignTokens::cornerRadius);
        painter.fillPath(shape, (underMouse() ? DesignTokens::hoverFill : DesignTokens::appBackground).resolved());
        painter.setPen(QPen(DesignTokens::controlBorder.resolved(), 1));
        painter.drawPath(shape);
        painter.setFont(DesignTokens::bodyFont.font());
        painter.setPen((text().isEmpty() ? DesignTokens::textTertiary : DesignTokens::textPrimary).resolved());
        const QRect inner = rect().adjusted(12, 0, -12, 0);
        const QString shown = text().isEmpty() ? m_placeholder : text();
        // The box has the height of one line, so a long list of names is cut with an ellipsis
        // rather than wrapped.
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(painter.font()).elidedText(shown, Qt::ElideRight, inner.width()));
    }

private:
    QString m_placeholder;
};

// The tooltip for a read-only row. Linked-record fields get here when the form has no link store
// or the field itself is not editable; other types return an empty text, which leaves the box
// without a tooltip.
QString recordFieldReadOnlyReason(const RecordViewField& field)
{
    if (field.type == SheetColumnType::linkedRecord)
        return QStringLiteral("Linked records are chosen in the grid, not typed here");
    return {};
}

} // namespace

RecordFieldEditor::RecordFieldEditor(
    const RecordViewField& field, const QString& text, RecordFormBooleans booleans, QWidget* parent)
    : QWidget(parent)
    , m_field(field)
{
    setObjectName(QStringLiteral("record-field-") + QString::number(field.column));
    QWidget* control = nullptr;
    // Editability is tested before the type, so a read-only boolean or linked-record field gets
    // the plain box and never a control that could emit an edit.
    if (!field.isEditable) {
        control = makeReadOnlyBox(text);
    } else if (field.type == SheetColumnType::linkedRecord) {
        control = makeLinkBox(text);
    } else if (field.type == SheetColumnType::boolean && booleans == RecordFormBooleans::checkbox) {
        m_checkBox = new QCheckBox(QStringLiteral("Checked"));
        m_checkBox->setFont(DesignTokens::bodyFont.font());
        // Set before the signal is connected, so loading emits no edit and a stored "yes" stays
        // "yes" in the form's drafts. Ticking off and on again sends "false" and then "true",
        // which differs from "yes" and is therefore saved on an existing record.
        m_checkBox->setChecked(RecordFormRules::isChecked(text));
        connect(m_checkBox, &QCheckBox::toggled, this,
            [this](bool on) { emit textEdited(m_field.id, on ? QStringLiteral("true") : QStringLiteral("false")); });
        control = m_checkBox;
    } else {
        control = makeTextArea(text);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetFormField(field.name, DesignTokens::captionMediumFont, control));
}

QWidget* RecordFieldEditor::makeReadOnlyBox(const QString& text)
{
    m_readOnly = new RecordFieldReadOnlyBox(text, recordFieldReadOnlyReason(m_field));
    return m_readOnly;
}

QWidget* RecordFieldEditor::makeLinkBox(const QString& text)
{
    m_linkBox = new RecordFieldLinkBox(text, m_field.name);
    // The box itself goes along as the anchor, so the form can place the picker by it.
    connect(m_linkBox, &QAbstractButton::clicked, this, [this] { emit linkPickerRequested(m_field.id, m_linkBox); });
    return m_linkBox;
}

// Does nothing on a row without a link box. An empty list gives an empty text, for which the box
// paints its placeholder. No signal is emitted, so the form can call this from its own draft
// update without a loop.
void RecordFieldEditor::setLinkedNames(const QStringList& names)
{
    if (m_linkBox) {
        m_linkBox->setText(names.join(QStringLiteral(", ")));
        m_linkBox->update();
    }
}

QString RecordFieldEditor::linkedText() const { return m_linkBox ? m_linkBox->text() : QString(); }

QWidget* RecordFieldEditor::makeTextArea(const QString& text)
{
    m_textArea = new SheetTextArea(recordFieldReadOnlyHeight);
    QPlainTextEdit* editor = m_textArea->editor();
    editor->setFont(DesignTokens::inputFont.font());
    editor->setPlaceholderText(m_field.name);
    // Filled before textChanged is connected, so the initial text does not count as an edit; that
    // is also why fitTextArea() is called once by hand at the end.
    editor->setPlainText(text);
    // Tab moves on to the next control instead of typing a tab character into the value.
    editor->setTabChangesFocus(true);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setAccessibleName(m_field.name);
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        fitTextArea();
        emit textEdited(m_field.id, m_textArea->editor()->toPlainText());
    });
    fitTextArea();
    return m_textArea;
}

void RecordFieldEditor::fitTextArea()
{
    // Grows with its text from one line to four, then scrolls.
    QPlainTextEdit* editor = m_textArea->editor();
    const int lines = std::clamp(editor->document()->lineCount(), 1, recordFieldMaxLines);
    const int margin = int(editor->document()->documentMargin());
    // With a line spacing of 18 and a document margin of 4, six lines are clamped to four and give
    // 4 * 18 + 2 * 4 + 2 = 82.
    m_textArea->setFixedHeight(lines * editor->fontMetrics().lineSpacing() + 2 * margin + 2);
}

QPlainTextEdit* RecordFieldEditor::textEditor() const { return m_textArea ? m_textArea->editor() : nullptr; }

// The cast holds because m_readOnly is assigned only in makeReadOnlyBox(). A read-only row with no
// text returns "Read only", not an empty string; rows of other kinds return an empty string.
QString RecordFieldEditor::readOnlyText() const
{
    return m_readOnly ? static_cast<RecordFieldReadOnlyBox*>(m_readOnly)->shownText() : QString();
}

} // namespace zavovoz
