#pragma once
// One automation the assistant drafted, as the chat shows it: a header band with the mark and
// the name, what starts it, one row per step, the assistant's assumptions and warnings, and
// Apply and Refine. It changes nothing itself: the buttons only signal, and are disabled
// while the chat is busy. Owned by its Qt parent; main thread.

#include "AutomationChat/ZadAutomationFlow.h"

#include <QWidget>

class QLabel;

namespace zavovoz {

class SheetButton;

class ZadAutomationProposalCard : public QWidget {
    Q_OBJECT
public:
    explicit ZadAutomationProposalCard(
        const ZadAutomationProposal& proposal, bool isBusy = false, QWidget* parent = nullptr);

    // The dash an empty summary shows.
    static QString emptySummaryText() { return QStringLiteral("—"); }

    void setBusy(bool busy);
    SheetButton* applyButton() const { return m_apply; }
    SheetButton* refineButton() const { return m_refine; }

signals:
    void applyRequested();
    void refineRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_header;
    SheetButton* m_apply;
    SheetButton* m_refine;
};

} // namespace zavovoz
