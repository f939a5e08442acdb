/*
 * Builds the back button and the editable project title, and sees to it that a typed title is
 * committed before the project is left. The field's event filter turns focus changes into the
 * start and end of an edit, and losing focus leads to commitDraft(), which calls the rename
 * callback. The back button relies on that path: it clears the focus first and runs its own action
 * on a later event loop turn.
 */
#include "Workspace/Title/ProjectToolbarTitleControl.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HoverAnimation.h"
#include "DesignSystem/SheetButton.h"
#include "Support/TextServices.h"
#include "Workspace/Toolbar/ToolbarChromeButton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace zavovoz {
namespace {

const QString untitled = QStringLiteral("Untitled");

} // namespace

ToolbarBackButton::ToolbarBackButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_button(toolbarChromeButton(
          QStringLiteral("Back to all projects"), QStringLiteral("chevron.left"), ToolbarChromeLabel::iconOnly, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    // The same 28 points as ToolbarTitleField::height, so the two line up in the row.
    m_button->setFixedSize(28, 28);
    m_button->setObjectName(QStringLiteral("back-to-all-projects"));
    m_button->setToolTip(QStringLiteral("Back to all projects"));
    m_button->setAccessibleName(QStringLiteral("Back to all projects"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

ToolbarTitleField::ToolbarTitleField(const QString& title, std::function<void(const QString&)> commit, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_commit(std::move(commit))
    , m_field(new QLineEdit(title, this))
    , m_hover(new HoverAnimation(this))
{
    setObjectName(QStringLiteral("project-title-field"));
    setToolTip(QStringLiteral("Rename project"));
    setAccessibleName(QStringLiteral("Project title"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Appearance::repaintOnChange(this);

    m_field->setFrame(false);
    m_field->setPlaceholderText(untitled);
    m_field->setAccessibleName(QStringLiteral("Project title"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setFont(FontToken { 15, QFont::Normal }.font());
    // Focus and key events go to the line edit rather than to this widget, so a filter is needed
    // to see them.
    m_field->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    layout->addWidget(m_field, 0, Qt::AlignVCenter);
    connect(m_field, &QLineEdit::textChanged, this, &ToolbarTitleField::updateWidth);
    // The text is drawn on the field's own background: transparent, in the primary colour.
    auto applyColors = [this] {
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, DesignTokens::textPrimary.resolved());
        palette.setColor(QPalette::PlaceholderText, DesignTokens::textTertiary.resolved());
        m_field->setPalette(palette);
    };
    applyColors();
    // resolved() yields plain colours that do not follow the appearance, so the palette is filled
    // again on every change.
    connect(&Appearance::instance(), &Appearance::changed, this, applyColors);
    // The starting text was set before textChanged was connected, so the first width is set by
    // hand.
    updateWidth();
}

void ToolbarTitleField::setTitle(const QString& title)
{
    // Stored even during an edit, so that clearing the field and leaving it restores the newest
    // title, not the one from when typing began. The draft itself stays untouched.
    m_title = title;
    if (!m_isEditing && m_field->text() != title)
        m_field->setText(title);
}

int ToolbarTitleField::fieldWidth() const
{
    const QString shown = m_field->text().isEmpty() ? untitled : m_field->text();
    const int measured = m_field->fontMetrics().horizontalAdvance(shown);
    // A text 100 wide gives 104, one 20 wide is lifted to 60, and one 400 wide is held at 280.
    return std::min(maximumFieldWidth, std::max(minimumFieldWidth, measured + 4));
}

void ToolbarTitleField::updateWidth()
{
    // The line edit keeps a little room of its own around the text.
    m_field->setFixedWidth(fieldWidth() + 4);
    // The padding counts once per side: a text 100 wide gives a field width of 104, a line edit of
    // 108 and a widget of 132.
    setFixedWidth(fieldWidth() + 4 + 2 * horizontalPadding);
}

void ToolbarTitleField::commitDraft()
{
    // "  Plan " is committed as "Plan", while a draft of blanks alone never reaches the callback.
    // An unchanged title is still passed on. m_title is not set here; it changes only through
    // setTitle().
    const QString trimmed = TextServices::trimmed(m_field->text());
    if (trimmed.isEmpty()) {
        m_field->setText(m_title);
        return;
    }
    m_field->setText(trimmed);
    if (m_commit)
        m_commit(trimmed);
}

bool ToolbarTitleField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_isEditing = true;
            update();
            break;
        case QEvent::FocusOut:
            if (m_isEditing) {
                // Cleared before the commit, because a rename can come back through setTitle(),
                // which leaves the text alone while an edit is on. The check above also keeps a
                // second FocusOut from committing twice.
                m_isEditing = false;
                update();
                commitDraft();
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return ends editing as leaving the field does; the commit follows the focus.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Clearing the focus sends FocusOut through this same filter, so the commit
                // happens there, once. Returning true keeps the key from the line edit.
                m_field->clearFocus();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolbarTitleField::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_isHovered = true;
    m_hover->setOn(true);
}

void ToolbarTitleField::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_isHovered = false;
    m_hover->setOn(false);
}

void ToolbarTitleField::paintEvent(QPaintEvent*)
{
    // The hover fill blends in and out; an edit shows it at once.
    const QColor fill = m_isEditing ? DesignTokens::hoverFill.resolved() : m_hover->fill();
    if (fill.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, fill);
}

ProjectToolbarTitleControl::ProjectToolbarTitleControl(const QString& title, std::function<void()> backAction,
    std::function<void(const QString&)> renameAction, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("project-title-control"));
    QPointer<ProjectToolbarTitleControl> self(this);
    m_backButton = new ToolbarBackButton(
        [self, backAction] {
            // Ending the window's editing commits a title being typed before the project goes.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
            // The focus change above has already run the title's commit by now. The delay lets the
            // button's click handling finish before the action runs, and with self as context the
            // call is dropped if the control is destroyed meanwhile.
            QTimer::singleShot(0, self, [self, backAction] {
                if (self && backAction)
                    backAction();
            });
        },
        this);
    m_titleField = new ToolbarTitleField(title, std::move(renameAction), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_backButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_titleField, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace zavovoz
