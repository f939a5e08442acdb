// Entry point of the Zavovoz application.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zavovoz"));
    QApplication::setOrganizationName(QStringLiteral("Zavovoz"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zavovoz"));
    window.resize(1180, 760);
    auto* label = new QLabel(QStringLiteral("Zavovoz"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return app.exec();
}
