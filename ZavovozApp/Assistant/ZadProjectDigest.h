#pragma once
// The small digest of an open project that the assistant's automation chat sends: the
// project's name, its tables with their fields (named by keys made from their names, unique
// within their scope) and one summary line per automation, with the maps from the keys back
// to the project's identifiers. No record values, views or links are sent.
// A table whose records are not loaded yet (a library project's shell) has no record count
// in the digest: build it from the workbook once its records are in, as the store holds it
// after a project finished opening.
// Pure functions of their arguments; any thread.

#include "Assistant/ZadDigestMaps.h"
#include "Cloud/ZavovozCloudZadSessionRecords.h"
#include "Model/Automation/Automation.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QList>
#include <QSet>
#include <QString>

namespace zavovoz {

struct ZadProjectDigestResult {
    cloud::ZadProjectContext context;
    ZadDigestMaps maps;
};

class ZadProjectDigest {
public:
    ZadProjectDigest() = delete;

    // webhookEnabled: whether webhooks are available for the project (a cloud project).
    static ZadProjectDigestResult digest(const Workbook& workbook, bool webhookEnabled);

    // Lower case; letters, marks and numbers kept, every run of others one "_", none at the
    // ends; "f_" before a leading number; the fallback, unchanged, when nothing is left.
    static QString keySlug(const QString& text, const QString& fallback);
    // The slug, else with "_2", "_3", ...; added to usedKeys.
    static QString uniqueKey(const QString& text, const QString& fallback, QSet<QString>& usedKeys);

    // "Record created in Tasks"; without the table part when the trigger's table is gone.
    static QString triggerSummary(const Automation& automation, const QList<SpreadsheetSheet>& tables);
    // "Update field (+2 more)"; "no actions" without steps.
    static QString actionSummary(const Automation& automation);
};

} // namespace zavovoz
