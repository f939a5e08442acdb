#pragma once
// A store on a real library file in a temporary folder, with an identity service the test
// signs in and out, and helpers that open a cloud project in the store's session.

#include "EventLoopWait.h"
#include "StoreBuilder.h"
#include "TestSupport/StoreContextAccess.h"

#include "Model/FieldOptions.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/CloudSignIn.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPair>
#include <memory>

namespace zavovoz::testing {

class SwitchableSignIn final : public CloudSignIn {
public:
    bool signedIn = false;
    bool hasAuthenticatedSession() const override { return signedIn; }
};

// Counts the emissions of one signal while it lives; an emission after it has gone (the
// store's teardown) reaches nothing of it.
class SignalCounter {
public:
    template <class Object, class Signal> SignalCounter(Object* object, Signal signal)
    {
        QObject::connect(object, signal, &m_context, [this] { ++m_count; });
    }
    int count() const { return m_count; }

private:
    QObject m_context;
    int m_count = 0;
};

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        store = makeStore();
    }

    StoreBuilder builder() { return StoreBuilder(*repository, identity).signIn(signIn); }
    // Opens the library project and waits until its whole workbook is in the store.
    void openLoaded(const QUuid& projectID)
    {
        store->openProject(projectID, QStringLiteral("Opened"));
        ASSERT_TRUE(waitUntil(
            [&] {
                return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
                    && store->workbook().activeSheet().recordsLoaded();
            },
            30000));
    }
    std::unique_ptr<SpreadsheetStore> makeStore() { return builder().build(); }

    // No bulk edit in flight and nothing waiting to be written.
    bool settled() const
    {
        return !store->gridSession().bulkTableEditState() && !storeAreas(*store).bulkEdits().isApplying()
            && storeAreas(*store).localSaveQueue().localProjectSaveQueue().isEmpty()
            && !storeAreas(*store).localSaveQueue().isDraining();
    }
    // Saves the open project and waits until the file has it.
    void save()
    {
        ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved && settled(); }, 30000));
    }
    // The project as a new connection to the library reads it from the file.
    Workbook reopenedProject(const QUuid& projectID) const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(projectID);
    }

    // A cloud project the member may edit, signed in, with no lock yet.
    ZavovozCloudActiveProject openCloudProject(bool canEdit = true)
    {
        signIn->signedIn = true;
        ZavovozCloudActiveProject project;
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("Shared plan");
        project.canEdit = canEdit;
        store->cloudSession().setActiveZavovozCloudProject(project);
        storeContext(*store).setHasActiveDocument(true);
        return project;
    }

public:
    // A table with a header row whose fields have these names and types, in order.
    static SpreadsheetSheet typedTable(const QString& name, const QList<QPair<QString, SheetColumnType>>& fields)
    {
        SpreadsheetSheet table;
        table.setName(name);
        table.setUsesHeaderRow(true);
        table.setColumnCountHint(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            table.setFieldName(i + 1, fields.at(i).first);
            table.mutableColumnTypes().insert(i + 1, fields.at(i).second);
        }
        return table;
    }

    // Select options with these labels, in order, and fresh ids.
    static FieldOptions selectOptions(const QStringList& labels)
    {
        QList<SelectOption> options;
        for (const QString& label : labels)
            options.append(SelectOption(QUuid::createUuid(), label));
        FieldOptions field;
        field.select = SelectFieldOptions(options);
        return field;
    }

    // The labels of a select column's options, in order; empty for other columns.
    static QStringList selectLabels(const SpreadsheetSheet& table, qint64 column)
    {
        QStringList labels;
        const FieldOptions options = table.fieldOptions().value(column);
        if (options.select) {
            for (const SelectOption& option : options.select->options)
                labels.append(option.label);
        }
        return labels;
    }

protected:
    static ZavovozCloudEditLockMetadata lockOfAnotherMember(qint64 expiresInMilliseconds)
    {
        ZavovozCloudEditLockMetadata lock;
        lock.heldByCurrentUser = false;
        lock.holderDisplayName = QStringLiteral("  Ana  ");
        lock.holderEmail = QStringLiteral("ana@example.com");
        lock.expiresAt = QDateTime::currentMSecsSinceEpoch() + expiresInMilliseconds;
        return lock;
    }

    void setEditLock(const std::optional<ZavovozCloudEditLockMetadata>& lock)
    {
        auto project = *store->cloudSession().activeZavovozCloudProject();
        project.editLock = lock;
        store->cloudSession().setActiveZavovozCloudProject(project);
    }

    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::shared_ptr<SwitchableSignIn> signIn = std::make_shared<SwitchableSignIn>();
    std::unique_ptr<SpreadsheetStore> store;
};

} // namespace zavovoz::testing
