#include "Workspace/ViewBar/ViewSearchControl.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetFieldChrome.h"
#include "DesignSystem/SymbolTable.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreViews.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

namespace zavovoz {

namespace {

// The frame's motion: the spring's response, 0.26 seconds.
constexpr int searchMotionMilliseconds = 260;

// An icon-only plain button: the symbol centred, no chrome of its own.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(const QString& systemImage, ColorToken color, qreal glyph, int side, QWidget* parent)
        : QAbstractButton(parent)
        , m_systemImage(systemImage)
        , m_color(color)
        , m_glyph(glyph)
    {
        setFixedSize(side, side);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolTable::paint(painter, QRectF(rect()), m_systemImage, m_color.resolved(), m_glyph);
    }

private:
    QString m_systemImage;
    ColorToken m_color;
    qreal m_glyph;
};

} // namespace

ViewSearchControl::ViewSearchControl(SpreadsheetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_widthAnimation(new QVariantAnimation(this))
    , m_fade(new QVariantAnimation(this))
    , m_buttonFade(nullptr)
    , m_rowFade(nullptr)
    , m_hoverEase(new EasedProgress(AnimationToken { searchMotionMilliseconds }, this))
{
    connect(m_hoverEase, &EasedProgress::progressChanged, this, qOverload<>(&QWidget::update));
    setObjectName(QStringLiteral("view-search-control"));
    setFixedSize(collapsedWidth, 28);
    setAttribute(Qt::WA_Hover);

    m_button = new SymbolButton(QStringLiteral("magnifyingglass"), DesignTokens::textPrimary, 12, 28, this);
    m_button->setObjectName(QStringLiteral("view-search-button"));
    m_button->setToolTip(QStringLiteral("Search"));
    m_button->setAccessibleName(QStringLiteral("Search"));
    connect(m_button, &QAbstractButton::clicked, this, &ViewSearchControl::expandSearch);

    m_row = new QWidget(this);
    m_row->setFixedSize(expandedWidth, 28);
    m_row->setAccessibleName(QStringLiteral("Search"));
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    auto* glyph = new SafeSymbol(QStringLiteral("magnifyingglass"), QStringLiteral("magnifyingglass"), m_row);
    glyph->setGlyphSize(12);
    glyph->setColor(DesignTokens::textTertiary);
    row->addWidget(glyph);
    m_field = new QLineEdit(m_row);
    m_field->setObjectName(QStringLiteral("view-search-field"));
    m_field->setAccessibleName(QStringLiteral("Search"));
    m_field->setPlaceholderText(QStringLiteral("Search"));
    SheetFieldChrome::styleTextInput(m_field);
    m_field->setFont(FontToken { 12, QFont::Normal }.font());
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), DesignTokens::textTertiary, 12, 18, m_row);
    m_clear->setObjectName(QStringLiteral("view-search-clear"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    row->addWidget(m_clear);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { apply(m_state.clear()); });

    // Every edit goes to the store whole, as typed: no delay and no trimming.
    connect(m_field, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_store.views().setActiveViewSearchText(text); });

    m_widthAnimation->setDuration(searchMotionMilliseconds);
    m_widthAnimation->setEasingCurve(QEasingCurve::OutBack);
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setFixedWidth(value.toInt()); });

    // The button and the field fade into each other over the frame's own motion; the effects
    // are on only while they fade, so a settled field draws as any other.
    m_buttonFade = new QGraphicsOpacityEffect(m_button);
    m_rowFade = new QGraphicsOpacityEffect(m_row);
    m_buttonFade->setEnabled(false);
    m_rowFade->setEnabled(false);
    m_button->setGraphicsEffect(m_buttonFade);
    m_row->setGraphicsEffect(m_rowFade);
    m_fade->setDuration(searchMotionMilliseconds);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal shown = value.toReal();
        const bool toField = m_shownVisible;
        (toField ? m_rowFade : m_buttonFade)->setOpacity(shown);
        (toField ? m_buttonFade : m_rowFade)->setOpacity(1 - shown);
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] { crossFade(m_shownVisible, Motion::immediate); });

    Appearance::repaintOnChange(this);
    refresh();
    updateShape(Motion::immediate);
}

QString ViewSearchControl::searchText() const
{
    if (m_store.workbook().sheets().isEmpty())
        return {};
    return m_store.workbook().activeSheet().activeView().searchText;
}

bool ViewSearchControl::isSearchVisible() const { return m_state.isVisible(searchText()); }

void ViewSearchControl::expandSearch() { apply(m_state.expand()); }

void ViewSearchControl::resetTransientState()
{
    if (m_field->hasFocus())
        m_field->clearFocus();
    m_state.reset(searchText());
    refresh();
    updateShape(Motion::immediate);
}

void ViewSearchControl::refresh()
{
    const QString text = searchText();
    // Only a text changed elsewhere may collapse an idle field: any other store change that
    // came between Find opening the field and the field taking the focus closed it again.
    if (m_field->text() != text) {
        m_field->setText(text);
        m_state.searchTextChanged(text);
    }
    m_clear->setVisible(!text.isEmpty());
    if (auto* row = qobject_cast<QHBoxLayout*>(m_row->layout()))
        row->setContentsMargins(8, 0, text.isEmpty() ? 8 : 4, 0);
    updateShape(Motion::animated);
}

void ViewSearchControl::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hoverEase->setOn(hovered, isVisible() ? Motion::animated : Motion::immediate);
    update();
}

void ViewSearchControl::apply(const ViewSearchState::Reaction& reaction)
{
    if (reaction.clearsText) {
        m_store.views().setActiveViewSearchText(QString());
        // The emptied text may have closed an unfocused field; clearing keeps it open.
        m_state.expand();
    }
    if (reaction.releasesFocus && m_field->hasFocus())
        m_field->clearFocus();
    updateShape(Motion::animated);
    if (reaction.focusesField)
        focusSearchField();
}

void ViewSearchControl::focusSearchField()
{
    // The field may only just have come on screen; it takes the focus one turn later.
    QPointer<QLineEdit> field(m_field);
    QTimer::singleShot(0, this, [field] {
        if (field && field->isVisible())
            field->setFocus(Qt::ShortcutFocusReason);
    });
}

void ViewSearchControl::updateShape(Motion motion)
{
    const bool visible = isSearchVisible();
    const bool changed = visible != m_shownVisible || m_button->isVisible() == m_row->isVisible();
    m_shownVisible = visible;
    if (changed)
        crossFade(visible, motion == Motion::animated && isVisible() ? Motion::animated : Motion::immediate);
    if (visible && changed) {
        const ViewSearchState::Reaction appeared = m_state.appeared();
        if (appeared.focusesField)
            focusSearchField();
    }
    const int target = visible ? expandedWidth : collapsedWidth;
    m_widthAnimation->stop();
    if (motion == Motion::animated && isVisible() && width() != target) {
        m_widthAnimation->setStartValue(width());
        m_widthAnimation->setEndValue(target);
        m_widthAnimation->start();
    } else {
        setFixedWidth(target);
    }
    update();
}

void ViewSearchControl::crossFade(bool toField, Motion motion)
{
    QWidget* incoming = toField ? m_row : m_button;
    QWidget* outgoing = toField ? m_button : m_row;
    m_fade->stop();
    incoming->show();
    incoming->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (motion == Motion::immediate) {
        outgoing->hide();
        outgoing->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_buttonFade->setOpacity(1);
        m_rowFade->setOpacity(1);
        m_buttonFade->setEnabled(false);
        m_rowFade->setEnabled(false);
        return;
    }
    // The layer going away stays on screen while it fades, but no longer takes the pointer.
    outgoing->show();
    outgoing->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    (toField ? m_rowFade : m_buttonFade)->setOpacity(0);
    (toField ? m_buttonFade : m_rowFade)->setOpacity(1);
    m_buttonFade->setEnabled(true);
    m_rowFade->setEnabled(true);
    m_fade->start();
}

QAbstractAnimation* ViewSearchControl::fadeTimeline() const { return m_fade; }

qreal ViewSearchControl::buttonOpacity() const
{
    if (m_button->isHidden())
        return 0;
    return m_buttonFade->isEnabled() ? m_buttonFade->opacity() : 1;
}

qreal ViewSearchControl::fieldRowOpacity() const
{
    if (m_row->isHidden())
        return 0;
    return m_rowFade->isEnabled() ? m_rowFade->opacity() : 1;
}

bool ViewSearchControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            apply(m_state.escape(searchText()));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            apply(m_state.returnPressed());
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride: {
        // Escape belongs to the field while it has the focus.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            event->accept();
        break;
    }
    case QEvent::FocusIn:
        m_state.focusChanged(true, searchText());
        update();
        break;
    case QEvent::FocusOut:
        m_state.focusChanged(false, searchText());
        updateShape(Motion::animated);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ViewSearchControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool visible = isSearchVisible();
    std::optional<QColor> fill;
    if (visible)
        fill = DesignTokens::secondaryBackground.resolved();
    else if (m_hoverEase->progress() > 0)
        fill = mixColors(QColor(Qt::transparent), DesignTokens::hoverFill.resolved(), m_hoverEase->progress());
    const QRectF body(rect());
    QPainterPath shape;
    shape.addRoundedRect(body, DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    if (fill)
        painter.fillPath(shape, *fill);
    if (m_state.isFocused()) {
        const qreal border = 1.5;
        QPainterPath inner;
        inner.addRoundedRect(body.adjusted(border / 2, border / 2, -border / 2, -border / 2),
            DesignTokens::cornerRadius - border / 2, DesignTokens::cornerRadius - border / 2);
        painter.setPen(QPen(DesignTokens::blue.resolved(), border));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
    }
}

void ViewSearchControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content keeps to the right edge while the frame grows and shrinks around it.
    m_row->move(width() - expandedWidth, 0);
    m_button->move(width() - collapsedWidth, 0);
}

void ViewSearchControl::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit pointerInside(true);
}

void ViewSearchControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit pointerInside(false);
}

} // namespace zavovoz
