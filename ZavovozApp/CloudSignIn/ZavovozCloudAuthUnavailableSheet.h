#pragma once
// What the sign-in panel shows when no publishable key was found at launch: the situation,
// the two variables a build can set, and a close button. Owned by its Qt parent; main thread.

#include <QWidget>
#include <functional>

namespace zavovoz {

class ZavovozCloudAuthUnavailableSheet : public QWidget {
    Q_OBJECT
public:
    explicit ZavovozCloudAuthUnavailableSheet(std::function<void()> dismissAction, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zavovoz
