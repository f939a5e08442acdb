#include "DesignSystem/Surfaces/SheetClickAwayDialog.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr qreal panelRadius = 8;

class Scrim : public QAbstractButton {
public:
    explicit Scrim(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("sheet-click-away-dialog-scrim"));
        setAccessibleName(QStringLiteral("Dismiss dialog"));
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesignTokens::shadow.resolved());
    }
};

// The panel clips its content to the rounded shape and draws the border over it.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitShapes::fillAndStroke(painter, rect(), panelRadius, DesignTokens::appBackground.resolved(), std::nullopt);
    }
    void resizeEvent(QResizeEvent*) override
    {
        setMask(KitShapes::roundedRect(rect(), panelRadius).toFillPolygon().toPolygon());
    }
};

class PanelBorder : public QWidget {
public:
    explicit PanelBorder(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitShapes::fillAndStroke(painter, rect(), panelRadius, Qt::transparent, DesignTokens::border.resolved());
    }
};

} // namespace

SheetClickAwayDialog::SheetClickAwayDialog(QWidget* host)
    : QWidget(host)
    , m_scrim(new Scrim(this))
    , m_panel(new Panel(this))
{
    setObjectName(QStringLiteral("sheet-click-away-dialog"));
    new PanelBorder(m_panel);
    connect(m_scrim, &QAbstractButton::clicked, this, [this] {
        dismiss();
        emit dismissed();
    });
    host->installEventFilter(this);
    setGeometry(host->rect());
    // The content sets no focus of its own: the dialog keeps the keys from the host beneath.
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void SheetClickAwayDialog::present(QWidget* content)
{
    if (QWidget* focused = QApplication::focusWidget(); focused && !isAncestorOf(focused) && !m_content)
        m_focusBefore = focused;
    if (m_content != content) {
        delete m_content;
        m_content = content;
        m_panel->layout()->addWidget(content);
        content->show();
    }
    const auto borders = m_panel->findChildren<PanelBorder*>(Qt::FindDirectChildrenOnly);
    for (auto* border : borders)
        border->raise();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    layoutPanel();
    if (QWidget* focused = QApplication::focusWidget(); !focused || !isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
}

void SheetClickAwayDialog::dismiss()
{
    // Asked before hiding, which hands the focus on to whatever widget comes next.
    const QWidget* focused = QApplication::focusWidget();
    const bool heldKeys = focused && (focused == this || isAncestorOf(focused));
    delete m_content;
    m_content = nullptr;
    hide();
    // The next key or click finds the host as it was before the dialog.
    if (heldKeys && m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

bool SheetClickAwayDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SheetClickAwayDialog::keyPressEvent(QKeyEvent* event)
{
    // The cancel shortcut of the content, wherever in it the keyboard is.
    if (event->key() == Qt::Key_Escape && m_content) {
        event->accept();
        dismiss();
        emit dismissed();
        return;
    }
    event->ignore();
}

void SheetClickAwayDialog::resizeEvent(QResizeEvent*) { layoutPanel(); }

void SheetClickAwayDialog::layoutPanel()
{
    m_scrim->setGeometry(rect());
    if (!m_content)
        return;
    m_panel->layout()->activate();
    const QSize size = m_panel->sizeHint().boundedTo(this->size());
    m_panel->setGeometry(QRect(QPoint(0, 0), size).translated(rect().center() - QRect(QPoint(0, 0), size).center()));
    for (auto* border : m_panel->findChildren<PanelBorder*>(Qt::FindDirectChildrenOnly))
        border->setGeometry(m_panel->rect());
}

} // namespace zavovoz
