#pragma once
// The project library of one window's start screen: recent files, the library's projects and
// the progress of opening, creating and importing projects. Observed values notify only on a
// real change. Owned by its store; main thread only.

#include "Persistence/Repository/ProjectSummary.h"
#include "Store/Models/GridSessionValues.h"
#include "Support/ObservableValue.h"
#include <QList>
#include <QUrl>
#include <QUuid>
#include <optional>

#include <QObject>

namespace zavovoz {

class ProjectLibraryModel : public QObject {
    Q_OBJECT
public:
    // Empty lists, nothing opening, created or imported, no progress.
    explicit ProjectLibraryModel(QObject* parent = nullptr);

    const QList<QUrl>& recentFiles() const { return m_recentFiles; }
    void setRecentFiles(const QList<QUrl>& value)
    {
        if (assignIfChanged(m_recentFiles, value))
            emit recentFilesChanged();
    }
    const QList<ProjectSummary>& libraryProjects() const { return m_libraryProjects; }
    void setLibraryProjects(const QList<ProjectSummary>& value)
    {
        if (assignIfChanged(m_libraryProjects, value))
            emit libraryProjectsChanged();
    }
    const bool& isProjectOpening() const { return m_isProjectOpening; }
    void setIsProjectOpening(const bool& value)
    {
        if (assignIfChanged(m_isProjectOpening, value))
            emit isProjectOpeningChanged();
    }
    const std::optional<QUuid>& openingProjectID() const { return m_openingProjectID; }
    void setOpeningProjectID(const std::optional<QUuid>& value)
    {
        if (assignIfChanged(m_openingProjectID, value))
            emit openingProjectIDChanged();
    }
    const bool& isProjectCreationInFlight() const { return m_isProjectCreationInFlight; }
    void setIsProjectCreationInFlight(const bool& value)
    {
        if (assignIfChanged(m_isProjectCreationInFlight, value))
            emit isProjectCreationInFlightChanged();
    }
    const bool& isGoogleSheetImporting() const { return m_isGoogleSheetImporting; }
    void setIsGoogleSheetImporting(const bool& value)
    {
        if (assignIfChanged(m_isGoogleSheetImporting, value))
            emit isGoogleSheetImportingChanged();
    }
    // The import of a file's tables into the open project, shown in the workspace while set.
    const std::optional<ProjectImportProgress>& tableImportProgress() const { return m_tableImportProgress; }
    void setTableImportProgress(const std::optional<ProjectImportProgress>& value)
    {
        if (assignIfChanged(m_tableImportProgress, value))
            emit tableImportProgressChanged();
    }
    const std::optional<ProjectImportProgress>& projectImportProgress() const { return m_projectImportProgress; }
    void setProjectImportProgress(const std::optional<ProjectImportProgress>& value)
    {
        if (assignIfChanged(m_projectImportProgress, value))
            emit projectImportProgressChanged();
    }

signals:
    void recentFilesChanged();
    void libraryProjectsChanged();
    void isProjectOpeningChanged();
    void openingProjectIDChanged();
    void isProjectCreationInFlightChanged();
    void isGoogleSheetImportingChanged();
    void projectImportProgressChanged();
    void tableImportProgressChanged();
    // Another window was asked to open the project this window holds: this window comes
    // forward instead, so that no two windows write one project.
    void windowForwardRequested();

private:
    QList<QUrl> m_recentFiles;
    QList<ProjectSummary> m_libraryProjects;
    bool m_isProjectOpening = false;
    std::optional<QUuid> m_openingProjectID;
    bool m_isProjectCreationInFlight = false;
    bool m_isGoogleSheetImporting = false;
    std::optional<ProjectImportProgress> m_projectImportProgress;
    std::optional<ProjectImportProgress> m_tableImportProgress;
};

} // namespace zavovoz
