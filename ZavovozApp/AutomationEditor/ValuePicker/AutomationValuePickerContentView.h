#pragma once
// The value picker's list, 380 by 360: a header with Back and the level's title, a search field
// ("Search values") over the whole tree, and one row per node of the open level or of the
// search results ("No matching values" when there are none). Opening a row drills into it;
// choosing a leaf reports its selection once through selected(). Owned by its Qt parent; main
// thread.

#include "AutomationEditor/ValuePicker/AutomationValuePickerContent.h"
#include "DesignSystem/HoverButton.h"

#include <QWidget>

class QLineEdit;
class QScreen;
class QScrollArea;
class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetLabel;

class AutomationValuePickerHeader : public QWidget {
    Q_OBJECT
public:
    explicit AutomationValuePickerHeader(QWidget* parent = nullptr);

    void showLevel(const QString& title, bool canGoBack);
    SheetButton* backButton() const { return m_back; }
    QString title() const;

signals:
    void goBack();

private:
    SheetButton* m_back;
    SheetLabel* m_title;
};

class AutomationValuePickerRow : public HoverButton {
    Q_OBJECT
public:
    explicit AutomationValuePickerRow(AutomationValuePickerNode node, QWidget* parent = nullptr);

    const AutomationValuePickerNode& node() const { return m_node; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    AutomationValuePickerNode m_node;
};

class AutomationValuePickerContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 380;
    static constexpr int height = 360;

    explicit AutomationValuePickerContentView(AutomationValuePickerContent content, QWidget* parent = nullptr);

    // Where a window of `size` holding a picker goes: under `anchor` (global coordinates), over
    // it when the screen has no room below, and inside the screen's width.
    static QPoint windowPosition(const QRect& anchor, const QSize& size, const QScreen* screen);

    const AutomationValuePickerContent& content() const { return m_content; }
    // A new picker over these roots, opened with this search.
    void reset(AutomationValuePickerContent content);
    // The rows shown now, top to bottom.
    QList<AutomationValuePickerRow*> rows() const { return m_rows; }
    // The shown row of that title, or null.
    AutomationValuePickerRow* row(const QString& title) const;
    AutomationValuePickerHeader* header() const { return m_header; }
    QLineEdit* searchField() const { return m_search; }
    SheetLabel* emptyLabel() const { return m_empty; } // null while rows are shown

    void choose(const AutomationValuePickerNode& node);

signals:
    void selected(const zavovoz::AutomationValuePickerSelection& selection);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    AutomationValuePickerContent m_content;
    AutomationValuePickerHeader* m_header;
    QLineEdit* m_search;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<AutomationValuePickerRow*> m_rows;
    SheetLabel* m_empty = nullptr;
};

} // namespace zavovoz
