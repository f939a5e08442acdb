#include "AutomationEditor/AutomationDropdownBox.h"

#include "AutomationEditor/AutomationActionTypeDropdown.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"

#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr int iconSide = 14;
constexpr qreal chevronSize = 10;

// The combo box keeps its rows, its keyboard and its signals; what shows is the kit's: the
// chosen row's icon and title and the up-down chevron inside the kit's input box, and the rows
// open as the menu of the action type dropdown, the current one checked.
class KitDropdownComboBox final : public QComboBox {
public:
    KitDropdownComboBox()
    {
        setFrame(false);
        setCursor(Qt::PointingHandCursor);
    }

    // Row 0 is the placeholder, shown in the box only: it is no option of the menu.
    void setPlaceholderRow(bool placeholderRow) { m_placeholderRow = placeholderRow; }
    // Per combo row, the first row sharing its value; the placeholder's is its own.
    void setValueRows(QList<int> valueRows) { m_valueRows = std::move(valueRows); }

    void showPopup() override
    {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setObjectName(QStringLiteral("automation-dropdown-menu"));
        menu->setFont(DesignTokens::bodyFont.font());
        for (int index = m_placeholderRow ? 1 : 0; index < count(); ++index) {
            // Every row whose value equals the chosen one's is checked, not the shown row alone.
            const bool isSelected = !(m_placeholderRow && currentIndex() == 0)
                && m_valueRows.value(index, index) == m_valueRows.value(currentIndex(), currentIndex());
            QAction* row = AutomationActionTypeMenuLabel { itemText(index), {}, isSelected }.addTo(menu);
            row->setIcon(itemIcon(index));
            connect(row, &QAction::triggered, this, [this, index] {
                setCurrentIndex(index);
                emit activated(index);
            });
        }
        QWidget* box = parentWidget() ? parentWidget() : this;
        menu->popup(box->mapToGlobal(QPoint(0, box->height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Off, it fades with the box around it.
        if (!isEnabled())
            painter.setOpacity(DesignTokens::disabledOpacity);
        const QRect area = rect();
        int left = 0;
        const QIcon icon = itemIcon(currentIndex());
        if (!icon.isNull()) {
            icon.paint(&painter, QRect(left, (area.height() - iconSide) / 2, iconSide, iconSide));
            left += iconSide + 6;
        }
        const QRectF chevron(area.width() - iconSide, (area.height() - iconSide) / 2.0, iconSide, iconSide);
        SymbolTable::paint(painter, chevron, SymbolTable::resolve(u"chevron.up.chevron.down", u"chevron.down"),
            DesignTokens::textTertiary.resolved(), chevronSize);
        const QFont font = DesignTokens::bodyFont.font();
        painter.setFont(font);
        const bool placeholder = m_placeholderRow && currentIndex() == 0;
        painter.setPen((placeholder ? DesignTokens::textTertiary : DesignTokens::textPrimary).resolved());
        const QRect text(left, 0, int(chevron.left()) - 6 - left, area.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(currentText(), Qt::ElideRight, text.width()));
    }

private:
    bool m_placeholderRow = false;
    QList<int> m_valueRows;
};

} // namespace

AutomationDropdownBox::AutomationDropdownBox(const QString& title, const QString& placeholder,
    const QList<AutomationDropdownRow>& rows, std::optional<int> chosen, std::optional<int> maxWidth, bool isDisabled,
    QWidget* parent)
    : QWidget(parent)
    , m_box(new KitDropdownComboBox)
    , m_showsPlaceholder(!chosen || *chosen < 0 || *chosen >= rows.size())
    , m_isOff(isDisabled || rows.isEmpty())
{
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_box->setFont(DesignTokens::bodyFont.font());
    // The placeholder is a row of its own only while nothing offered is chosen.
    if (m_showsPlaceholder)
        m_box->addItem(placeholder);
    auto* kitBox = static_cast<KitDropdownComboBox*>(m_box);
    kitBox->setPlaceholderRow(m_showsPlaceholder);
    const int offset = m_showsPlaceholder ? 1 : 0;
    QList<int> valueRows(offset, 0);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const int first = rows.at(index).firstWithSameValue;
        valueRows.append(offset + (first >= 0 ? first : int(index)));
    }
    kitBox->setValueRows(valueRows);
    for (const AutomationDropdownRow& row : rows) {
        if (row.columnType)
            m_box->addItem(columnTypeIcon(*row.columnType), row.title);
        else if (row.systemImage)
            m_box->addItem(menuSymbolIcon(*row.systemImage), row.title);
        else
            m_box->addItem(row.title);
    }
    m_box->setCurrentIndex(m_showsPlaceholder ? 0 : *chosen);
    m_box->setAccessibleName(
        title + QStringLiteral(", ") + (m_showsPlaceholder ? placeholder : rows.at(*chosen).title));
    m_box->setToolTip(title);
    m_box->setEnabled(!m_isOff);
    if (maxWidth)
        setMaximumWidth(*maxWidth);

    auto* chrome
        = new SheetInputContainerChrome(SheetFieldSize::regular, SheetInputContainerChrome::Hover::followsPointer);
    chrome->addWidget(m_box, 1);
    chrome->setEnabled(!m_isOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new SheetFormField(title, DesignTokens::captionFont, chrome);
    if (m_isOff)
        field->titleLabel()->setColor(DesignTokens::textTertiary);
    layout->addWidget(field);
    connect(m_box, &QComboBox::activated, this, [this, count = rows.size()](int index) {
        const int row = index - (m_showsPlaceholder ? 1 : 0);
        if (row >= 0 && row < count)
            emit rowPicked(row);
    });
}

std::optional<int> AutomationDropdownBox::shownRow() const
{
    const int row = m_box->currentIndex() - (m_showsPlaceholder ? 1 : 0);
    return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

} // namespace zavovoz
