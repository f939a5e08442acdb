#pragma once
// What the tables workspace shows while a project is being opened: a small spinner and
// "Opening project", centred on the window background. Owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class ProjectOpeningView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectOpeningView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zavovoz
