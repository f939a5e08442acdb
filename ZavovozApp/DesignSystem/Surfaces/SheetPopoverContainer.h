#pragma once
// The body of the application's popovers: the content padded by `padding` (16 unless said)
// points on every edge, on the app background, exactly `width` wide; the height follows the
// content. Callers put a SheetPopoverHeader first. Owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class SheetPopoverContainer : public QWidget {
    Q_OBJECT
public:
    SheetPopoverContainer(qreal width, QWidget* content, QWidget* parent = nullptr, int padding = 16);

    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};

} // namespace zavovoz
