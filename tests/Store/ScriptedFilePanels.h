#pragma once
// File panels that answer as the test scripted them (a file, or cancelled when nothing is
// scripted) and remember what they were asked.

#include "Store/Services/FilePanels.h"

#include <QList>
#include <QUrl>

namespace zavovoz::testing {

class ScriptedFilePanels final : public FilePanels {
public:
    struct SaveRequest {
        QString proposedName;
        QList<ContentType> types;
    };

    std::optional<QUrl> chooseFileToOpen(const QList<ContentType>& types) override
    {
        openTypes.append(types);
        return next(openAnswers);
    }
    std::optional<QUrl> chooseFileToSave(const QString& proposedName, const QList<ContentType>& types) override
    {
        saveRequests.append({ proposedName, types });
        return next(saveAnswers);
    }
    void revealFile(const QUrl& file) override { revealed.append(file); }

    QList<std::optional<QUrl>> openAnswers;
    QList<std::optional<QUrl>> saveAnswers;
    QList<QList<ContentType>> openTypes;
    QList<SaveRequest> saveRequests;
    QList<QUrl> revealed;

private:
    static std::optional<QUrl> next(QList<std::optional<QUrl>>& answers)
    {
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};

} // namespace zavovoz::testing
