#include "AutomationEditor/AutomationRedditSubredditField.h"

#include "AutomationEditor/ActionFormStore.h"
#include "AutomationEditor/AutomationTextInputFields.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "Support/TextServices.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace zavovoz {

namespace {

constexpr int popoverWidth = 360;
constexpr int popoverHeight = 320;

// One subreddit: "r/" and the name, the title below when it says more, the members at the right.
class SubredditRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static AutomationRedditSubredditList::Subreddit subreddit(const QModelIndex& index)
    {
        return index.data(Qt::UserRole).value<AutomationRedditSubredditList::Subreddit>();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QFontMetrics name(DesignTokens::bodyFont.font());
        const QFontMetrics caption(DesignTokens::captionFont.font());
        int height = 4 + name.height() + 4;
        if (AutomationRedditSubredditList::showsSubredditTitle(subreddit(index)))
            height += 2 + caption.height();
        return { popoverWidth - 8, std::max(36, height) };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AutomationRedditSubredditList::Subreddit row = subreddit(index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A row is a plain button: the pointer does not light it; only the row the keyboard is on
        // shows, while the rows have the focus.
        if (option.state & QStyle::State_HasFocus)
            painter->fillPath(KitShapes::roundedRect(QRectF(option.rect), DesignTokens::cornerRadius),
                DesignTokens::hoverFill.resolved());
        const QRect content = option.rect.adjusted(8, 4, -8, -4);
        const QFont nameFont = DesignTokens::bodyFont.font();
        const QFont captionFont = DesignTokens::captionFont.font();
        const QString members = AutomationRedditSubredditList::membersText(row);
        int textRight = content.right();
        if (!members.isEmpty()) {
            painter->setFont(captionFont);
            painter->setPen(DesignTokens::textTertiary.resolved());
            const int width = QFontMetrics(captionFont).horizontalAdvance(members);
            painter->drawText(QRect(content.right() - width, content.top(), width, content.height()),
                Qt::AlignRight | Qt::AlignVCenter, members);
            textRight = content.right() - width - 8;
        }
        const bool showsTitle = AutomationRedditSubredditList::showsSubredditTitle(row);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics captionMetrics(captionFont);
        const int textHeight = nameMetrics.height() + (showsTitle ? 2 + captionMetrics.height() : 0);
        int top = content.top() + (content.height() - textHeight) / 2;
        const int width = std::max(0, textRight - content.left());
        painter->setFont(nameFont);
        painter->setPen(DesignTokens::textPrimary.resolved());
        painter->drawText(QRect(content.left(), top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            nameMetrics.elidedText(QStringLiteral("r/") + row.name, Qt::ElideRight, width));
        if (showsTitle) {
            top += nameMetrics.height() + 2;
            painter->setFont(captionFont);
            painter->setPen(DesignTokens::textTertiary.resolved());
            painter->drawText(QRect(content.left(), top, width, captionMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(row.title, Qt::ElideRight, width));
        }
        painter->restore();
    }
};

} // namespace

// The shown subreddits; the view draws only the rows in sight.
class AutomationRedditSubredditList::Rows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<Subreddit> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<Subreddit>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Subreddit& row = m_rows.at(index.row());
        if (role == Qt::UserRole)
            return QVariant::fromValue(row);
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QStringLiteral("r/") + row.name;
        return {};
    }

private:
    QList<Subreddit> m_rows;
};

AutomationRedditSubredditList::AutomationRedditSubredditList(ActionFormStore& store, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_store(store)
    , m_search(new QLineEdit)
    , m_reload(new SheetButton(SheetButtonVariant::icon))
    , m_spinner(new SheetProgressSpinner)
    , m_rows(new QListView)
    , m_model(new Rows(this))
    , m_message(new SheetLabel(QString(), DesignTokens::captionFont, DesignTokens::textSecondary))
{
    setObjectName(QStringLiteral("reddit-subreddit-list"));
    // A click on the list button that closes the list must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setFixedSize(popoverWidth, popoverHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addLayout(makeSearchRow());
    column->addWidget(new HairlineDivider);
    column->addLayout(makeListArea(), 1);

    connect(m_search, &QLineEdit::textChanged, this, &AutomationRedditSubredditList::showRows);
    connect(m_reload, &QAbstractButton::clicked, this, [this] { loadSubreddits(Load::again); });
    const auto choose = [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        const QString name = SubredditRowDelegate::subreddit(index).name;
        hide();
        emit chosen(name);
    };
    connect(m_rows, &QListView::clicked, this, choose);
    connect(m_rows, &QListView::activated, this, choose);
    Appearance::repaintOnChange(this);
    showRows();
}

// The search field, the spinner of a load and Reload.
QLayout* AutomationRedditSubredditList::makeSearchRow()
{
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 8, 8, 8);
    searchRow->setSpacing(8);
    auto* searchBox = new SheetInputContainerChrome(SheetFieldSize::compact);
    searchBox->setFixedHeight(32);
    m_search->setObjectName(QStringLiteral("reddit-subreddit-search"));
    m_search->setPlaceholderText(QStringLiteral("Search subreddits"));
    // The box pads 8 before and 4 after; the search text keeps 8 on both sides.
    m_search->setTextMargins(0, 0, 4, 0);
    m_search->setAccessibleName(QStringLiteral("Search subreddits"));
    searchBox->addWidget(m_search, 1);
    searchRow->addWidget(searchBox, 1);
    m_spinner->hide();
    searchRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_reload->setObjectName(QStringLiteral("reddit-subreddit-reload"));
    m_reload->setSymbol(QStringLiteral("arrow.clockwise"));
    m_reload->setAccessibleName(QStringLiteral("Reload"));
    m_reload->setToolTip(QStringLiteral("Reload subreddits"));
    searchRow->addWidget(m_reload, 0, Qt::AlignVCenter);
    return searchRow;
}

// The message in place of rows (loading, empty, failed) and the rows.
QLayout* AutomationRedditSubredditList::makeListArea()
{
    auto* listArea = new QVBoxLayout;
    listArea->setContentsMargins(4, 4, 4, 4);
    listArea->setSpacing(0);
    m_message->setObjectName(QStringLiteral("reddit-subreddit-message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(12, 12, 12, 12);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    listArea->addWidget(m_message);
    m_rows->setObjectName(QStringLiteral("reddit-subreddit-rows"));
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(new SubredditRowDelegate(m_rows));
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    listArea->addWidget(m_rows, 1);
    return listArea;
}

AutomationRedditSubredditList::~AutomationRedditSubredditList() = default;

QList<AutomationRedditSubredditList::Subreddit> AutomationRedditSubredditList::filteredSubreddits(
    const QList<Subreddit>& subreddits, const QString& searchText)
{
    const QString needle = TextServices::trimmed(searchText).toLower();
    if (needle.isEmpty())
        return subreddits;
    QList<Subreddit> rows;
    for (const Subreddit& subreddit : subreddits)
        if (subreddit.name.toLower().contains(needle) || subreddit.title.toLower().contains(needle))
            rows.append(subreddit);
    return rows;
}

bool AutomationRedditSubredditList::showsSubredditTitle(const Subreddit& subreddit)
{
    const QString title = TextServices::trimmed(subreddit.title);
    return !title.isEmpty() && title.compare(subreddit.name, Qt::CaseInsensitive) != 0;
}

QString AutomationRedditSubredditList::membersText(const Subreddit& subreddit)
{
    return subreddit.subscribers ? QString::number(*subreddit.subscribers) + QStringLiteral(" members") : QString();
}

QLabel* AutomationRedditSubredditList::messageLabel() const { return m_message; }

QList<AutomationRedditSubredditList::Subreddit> AutomationRedditSubredditList::shownSubreddits() const
{
    return m_model->rows();
}

void AutomationRedditSubredditList::loadSubreddits(Load load)
{
    if (load == Load::once && (m_hasLoaded || m_isLoading))
        return;
    m_isLoading = true;
    m_loadMessage.reset();
    showRows();
    emit loadingChanged();
    const auto finish = [this] {
        m_isLoading = false;
        m_hasLoaded = true;
        showRows();
        emit loadingChanged();
    };
    m_store.loadRedditSubreddits()
        .then(this,
            [this, finish](const AutomationRedditSubredditsAnswer& answer) {
                if (answer.message)
                    m_loadMessage = answer.message;
                else
                    m_subreddits = answer.subreddits;
                finish();
            })
        .onCanceled(this, finish);
}

void AutomationRedditSubredditList::toggle(QWidget* anchor)
{
    if (isVisible()) {
        hide();
        return;
    }
    // Below the button, centred on it, kept on its screen.
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height() + 4));
    QRect frame(below, size());
    if (const QScreen* screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        frame.moveLeft(
            std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - width())));
        if (frame.bottom() > available.bottom())
            frame.moveBottom(anchor->mapToGlobal(QPoint(0, -4)).y());
    }
    move(frame.topLeft());
    show();
    m_search->setFocus();
}

void AutomationRedditSubredditList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadSubreddits(Load::once);
}

void AutomationRedditSubredditList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
    painter.setPen(DesignTokens::controlBorder.resolved());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AutomationRedditSubredditList::showRows()
{
    m_spinner->setVisible(m_isLoading);
    m_reload->setVisible(!m_isLoading);
    m_model->setRows(filteredSubreddits(m_subreddits, m_search->text()));
    std::optional<QString> text = m_loadMessage;
    if (!text && m_model->rows().isEmpty())
        text = TextServices::trimmed(m_search->text()).isEmpty() ? QStringLiteral("No subreddits found")
                                                                 : QStringLiteral("No matching subreddits");
    m_message->setText(text.value_or(QString()));
    m_message->setColor(m_loadMessage ? DesignTokens::textSecondary : DesignTokens::textTertiary);
    m_message->setVisible(text.has_value());
    m_rows->setVisible(!text);
}

AutomationRedditSubredditField::AutomationRedditSubredditField(AutomationRedditSubredditList* list,
    const QString& title, const QString& placeholder, const QString& subredditName,
    const AutomationTemplateTokenSources& sources, std::function<void(const QString&)> write, QWidget* parent)
    : QWidget(parent)
    , m_list(list)
    , m_listButton(SheetButton::inputAccessory(QStringLiteral("list.bullet"), QStringLiteral("Choose subreddit")))
{
    setObjectName(QStringLiteral("app-input-subreddit"));
    m_listButton->setObjectName(QStringLiteral("reddit-subreddit-button"));
    m_listButton->setToolTip(QStringLiteral("Choose subreddit"));
    m_text = new AutomationInlineTemplateTextField(
        title, placeholder, subredditName, sources, 360, std::move(write), m_listButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_text);
    connect(m_listButton, &QAbstractButton::clicked, this, [this] {
        if (m_list)
            m_list->toggle(m_listButton);
    });
    if (m_list) {
        connect(m_list, &AutomationRedditSubredditList::chosen, this,
            [this](const QString& name) { m_text->replaceText(name); });
        connect(
            m_list, &AutomationRedditSubredditList::loadingChanged, this, &AutomationRedditSubredditField::showLoading);
    }
    showLoading();
}

void AutomationRedditSubredditField::showLoading()
{
    m_listButton->setSymbol(
        m_list && m_list->isLoading() ? QStringLiteral("arrow.clockwise") : QStringLiteral("list.bullet"));
}

} // namespace zavovoz
