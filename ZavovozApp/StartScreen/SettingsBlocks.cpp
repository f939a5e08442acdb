#include "StartScreen/SettingsBlocks.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

SheetLabel* fullHeightLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent)
{
    auto* label = new SheetLabel(text, font, color, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its height follows the width it is given: one line where one line fits.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

// An outlined panel on the page colour, radius 8.
class OutlinedCard final : public QWidget {
public:
    explicit OutlinedCard(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, DesignTokens::appBackground.resolved());
        painter.setPen(QPen(DesignTokens::controlBorder.resolved(), 1));
        painter.drawPath(path);
    }
};

// The scrolled page: the page colour under everything, also where the content ends.
class PageBackground final : public QWidget {
public:
    PageBackground() { Appearance::repaintOnChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesignTokens::appBackground.resolved());
    }
};

class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesignTokens::border.resolved());
    }
};

class Avatar final : public QWidget {
public:
    Avatar(QString initials, QWidget* parent)
        : QWidget(parent)
        , m_initials(std::move(initials))
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::secondaryBackground.resolved());
        painter.drawEllipse(circle);
        painter.setPen(DesignTokens::textPrimary.resolved());
        painter.setFont(FontToken { 15, QFont::Medium }.font());
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(DesignTokens::controlBorder.resolved(), 1));
        painter.drawEllipse(circle);
    }

private:
    QString m_initials;
};

} // namespace

QWidget* SettingsBlocks::header(const QString& detail, std::function<void()> closeAction, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* back = new SheetButton(SheetButtonVariant::toolbar, QStringLiteral("Back"), header);
    back->setSymbol(QStringLiteral("chevron.left"));
    back->setToolTip(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("settings-back-button"));
    QObject::connect(back, &SheetButton::clicked, header, [closeAction = std::move(closeAction)] {
        if (closeAction)
            closeAction();
    });
    layout->addWidget(back, 0, Qt::AlignLeft);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(4);
    titles->addWidget(
        new SheetLabel(QStringLiteral("Settings"), DesignTokens::pageTitleFont, DesignTokens::textPrimary, header));
    titles->addWidget(fullHeightLabel(detail, DesignTokens::bodyFont, DesignTokens::textSecondary, header));
    layout->addLayout(titles);
    return header;
}

QWidget* SettingsBlocks::hint(const QString& text, QWidget* parent)
{
    auto* hint = new QWidget(parent);
    auto* layout = new QHBoxLayout(hint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* symbol = new SafeSymbol(QStringLiteral("info.circle"), QString(), hint);
    symbol->setColor(DesignTokens::textTertiary);
    symbol->setGlyphSize(13);
    symbol->setAccessibleName(QString());
    // Level with the first line of the text: the symbol is smaller than the line.
    auto* symbolColumn = new QVBoxLayout();
    symbolColumn->setContentsMargins(0, 1, 0, 0);
    symbolColumn->addWidget(symbol);
    symbolColumn->addStretch(1);
    layout->addLayout(symbolColumn);
    layout->addWidget(fullHeightLabel(text, DesignTokens::settingsFont, DesignTokens::textSecondary, hint), 1);
    return hint;
}

QWidget* SettingsBlocks::inlineMessage(const QString& title, const QString& detail, QWidget* parent)
{
    auto* message = new QWidget(parent);
    auto* layout = new QVBoxLayout(message);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* titleLabel = fullHeightLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary, message);
    titleLabel->setObjectName(QStringLiteral("settings-message-title"));
    layout->addWidget(titleLabel);
    auto* detailLabel = fullHeightLabel(detail, DesignTokens::settingsFont, DesignTokens::textSecondary, message);
    detailLabel->setObjectName(QStringLiteral("settings-message-detail"));
    layout->addWidget(detailLabel);
    return message;
}

QWidget* SettingsBlocks::detailRow(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* labelText = new SheetLabel(label, DesignTokens::captionFont, DesignTokens::textTertiary, row);
    layout->addWidget(labelText, 0, Qt::AlignBaseline);
    // A free space of at least 16 with the row's spacing of 12 on each side of it: a layout adds
    // no spacing beside a spacer, so the spacer holds all three.
    layout->addSpacerItem(new QSpacerItem(12 + 16 + 12, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    auto* valueText = fullHeightLabel(value, DesignTokens::bodyFont, DesignTokens::textPrimary, row);
    valueText->setObjectName(QStringLiteral("settings-detail-value"));
    valueText->setAlignment(Qt::AlignRight | Qt::AlignTop);
    valueText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueText->setAccessibleName(label);
    layout->addWidget(valueText, 0, Qt::AlignBaseline);
    return row;
}

QWidget* SettingsBlocks::cardDivider(QWidget* parent) { return new Divider(parent); }

QWidget* SettingsBlocks::section(const QString& caption, QWidget* content, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* captionLabel = new SheetLabel(caption, DesignTokens::settingsFont, DesignTokens::textTertiary, section);
    captionLabel->setContentsMargins(2, 0, 0, 0);
    layout->addWidget(captionLabel);
    auto* card = new OutlinedCard(section);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->setSpacing(0);
    content->setParent(card);
    cardLayout->addWidget(content);
    layout->addWidget(card);
    return section;
}

QWidget* SettingsBlocks::avatar(const QString& initials, QWidget* parent)
{
    auto* avatar = new Avatar(initials, parent);
    avatar->setObjectName(QStringLiteral("settings-avatar"));
    return avatar;
}

QWidget* SettingsBlocks::outlinedCard(QWidget* parent) { return new OutlinedCard(parent); }

QWidget* SettingsBlocks::pageBackground() { return new PageBackground(); }

} // namespace zavovoz
