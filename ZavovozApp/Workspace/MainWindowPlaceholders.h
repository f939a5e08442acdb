#pragma once
// Stand-ins for the screens and parts that the main window hosts but that do not exist yet:
// each names what it stands for, says so in one line and offers the window's actions for it
// as plain buttons. All in one place so that each goes when its real widget arrives.
// Owned by their Qt parent; main thread.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace zavovoz {

class MainWindowPlaceholder : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString title;
        std::function<void()> run;
    };

    MainWindowPlaceholder(const QString& objectName, const QString& title, const QString& message,
        const QList<Action>& actions = {}, QWidget* parent = nullptr);

    // The button of the action with this title, or null.
    QAbstractButton* button(const QString& title) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A thin strip that stands for a bar of the workspace (top bar, status bar, view bar).
class MainWindowPlaceholderStrip : public QWidget {
    Q_OBJECT
public:
    MainWindowPlaceholderStrip(const QString& objectName, const QString& text, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace zavovoz
