#pragma once
// The drafted project before anything is built: an editable name (the draft's own name
// until the user types another), every table with its fields and their type labels, the
// views, the count of starter records, the planned automations, the assumptions and the
// warnings, and Back, Refine (which opens a panel for an instruction to Zad) and "Create
// project". Only the blueprint of the review is read; its open questions are not shown.
// Owned by its Qt parent; main thread.

#include "Zad/ZadFlowValues.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLayout;
class QLineEdit;

namespace zavovoz {

class SheetButton;

class ZadProjectReviewView : public QWidget {
    Q_OBJECT
public:
    ZadProjectReviewView(const ZadReviewModel& review, std::function<void(const QString&)> createAction,
        std::function<void(const QString&)> refineAction, std::function<void()> backAction, QWidget* parent = nullptr);

    // "Checkbox", "Linked → Clients", "Multi-select", ...
    static QString typeLabel(
        const cloud::ZavovozCloudZadField& field, const cloud::ZavovozCloudZadProjectBlueprint& blueprint);
    // The options joined by " · " for select fields with options; none otherwise.
    static std::optional<QString> optionsSummary(const cloud::ZavovozCloudZadField& field);
    // "n starter records across m tables."
    static QString summary(const cloud::ZavovozCloudZadProjectBlueprint& blueprint);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* refineField() const { return m_refineText; }
    QWidget* refinePanel() const { return m_refinePanel; }
    bool isRefining() const;
    SheetButton* backButton() const { return m_back; }
    SheetButton* refineButton() const { return m_refine; }
    SheetButton* sendButton() const { return m_send; }
    SheetButton* createButton() const { return m_create; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLayout* makeNameSection();
    QWidget* makeTables();
    QLayout* makeViews() const;
    QLayout* makePlannedAutomations() const;
    QLayout* makeActions();
    void updateButtons();

    cloud::ZavovozCloudZadProjectBlueprint m_blueprint;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_refineText = nullptr;
    QWidget* m_refinePanel = nullptr;
    SheetButton* m_back;
    SheetButton* m_refine;
    SheetButton* m_send;
    SheetButton* m_create;
};

} // namespace zavovoz
