#include "StartScreen/StartSearchField.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SymbolTable.h"
#include "StartScreen/StartScreenTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace zavovoz {

using namespace StartScreenTheme;

namespace {

// The clear button: a filled cross that clears the field.
class ClearButton final : public QToolButton {
public:
    explicit ClearButton(QWidget* parent)
        : QToolButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Clear search"));
        setAccessibleName(QStringLiteral("Clear search"));
        setObjectName(QStringLiteral("start-screen-search-clear"));
        setFixedSize(18, 18);
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolTable::paint(painter, QRectF(rect()), u"xmark.circle.fill", tertiaryText.resolved(), 13);
    }
};

} // namespace

StartSearchField::StartSearchField(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_clear(new ClearButton(this))
{
    setObjectName(QStringLiteral("start-screen-search-field"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    auto* magnifier = new SafeSymbol(QStringLiteral("magnifyingglass"), {}, this);
    magnifier->setGlyphSize(13);
    magnifier->setColor(tertiaryText);
    row->addWidget(magnifier);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Search projects"));
    m_field->setFont(bodyFont.font());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_field->setText(text);
    // A file dragged over the field is the screen's drop, not text for the search.
    m_field->setAcceptDrops(false);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    setFixedHeight(32);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& value) {
        refreshClearButton();
        emit textEdited(value);
    });
    connect(static_cast<QToolButton*>(m_clear), &QToolButton::clicked, this, [this] {
        m_field->clear();
        refreshClearButton();
        emit textEdited(QString());
    });
    const auto applyTextColor = [this] {
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Text, primaryText.resolved());
        palette.setColor(QPalette::PlaceholderText, tertiaryText.resolved());
        m_field->setPalette(palette);
        update();
    };
    applyTextColor();
    connect(&Appearance::instance(), &Appearance::changed, this, applyTextColor);
    refreshClearButton();
}

QString StartSearchField::text() const { return m_field->text(); }

void StartSearchField::setText(const QString& text)
{
    if (m_field->text() != text)
        m_field->setText(text);
    refreshClearButton();
}

void StartSearchField::refreshClearButton() { m_clear->setVisible(!m_field->text().isEmpty()); }

void StartSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, mutedSurface.resolved());
    painter.setPen(QPen((m_field->hasFocus() ? hoverBorder : border).resolved(), 1));
    painter.drawPath(path);
}

bool StartSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace zavovoz
