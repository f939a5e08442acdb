// Entry point of the Zavovoz application: opens the local project library and the first window.
#include "Persistence/ProjectRepository.h"
#include "Support/Logging.h"
#include "Support/ZavovozError.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QVBoxLayout>

using namespace zavovoz;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zavovoz"));
    QApplication::setOrganizationName(QStringLiteral("Zavovoz"));

    QList<ProjectSummary> projects;
    try {
        projects = ProjectRepository::shared().listProjects();
    } catch (const ZavovozError& error) {
        // Without a library there is nothing to show; say why instead of opening an empty window.
        Logging::error("Shell", error.description());
        QMessageBox::critical(nullptr, QStringLiteral("Zavovoz"), error.description());
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zavovoz"));
    window.resize(1180, 760);
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(ProjectRepository::shared().libraryURL(), central));
    auto* list = new QListWidget(central);
    for (const ProjectSummary& project : projects)
        list->addItem(project.name);
    layout->addWidget(list);
    window.setCentralWidget(central);
    window.show();
    return app.exec();
}
