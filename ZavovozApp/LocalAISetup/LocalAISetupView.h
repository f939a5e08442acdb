#pragma once
// The Local AI sheet's content: the header with Close, one card per catalogue entry, the
// try-it or privacy panel, the status line and the footer buttons. It keeps nothing of its
// own: it reads the installer, the load monitor and the stored active model afresh and
// rebuilds the parts below the header after each of their announcements (on the next turn of
// the event loop, so that a button is never deleted inside its own click); a download's
// progress alone updates the cards in place. Shown, it
// refreshes the system model's availability and then the install state. The installer and
// the monitor outlive it. Owned by its Qt parent; main thread.

#include "LocalAISetup/LocalAIModelCardInputs.h"
#include "LocalAISetup/LocalAISetupRules.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace zavovoz {

class LocalAIModelCard;
class LocalAIModelLoadMonitor;
class ModelInstaller;
class SheetLabel;

class LocalAISetupView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Stops the worker (dropping its idle stop first) without waiting for it.
        std::function<void()> unloadModel;
        // Closes the sheet.
        std::function<void()> dismiss;
    };

    // `catalog` is the list of entries shown, LocalModelManifest::catalog() unless a test
    // gives its own.
    LocalAISetupView(ModelInstaller& installer, LocalAIModelLoadMonitor& loadMonitor, Actions actions,
        QList<LocalModelManifest> catalog, QWidget* parent = nullptr);
    LocalAISetupView(
        ModelInstaller& installer, LocalAIModelLoadMonitor& loadMonitor, Actions actions, QWidget* parent = nullptr);

    LocalAISetupFacts facts() const;
    // The actions hold this view weakly.
    LocalAIModelCardInputs cardInputs(const LocalModelManifest& entry);

    const QList<LocalAIModelCard*>& cards() const { return m_cards; }
    LocalAIModelCard* card(const QString& id) const;
    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* primaryButton() const { return m_primary; }
    // Null while not shown.
    QAbstractButton* unloadButton() const { return m_unload; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    // The status line's text, empty when it shows nothing.
    QString statusText() const { return m_statusText; }
    // Why the sheet was opened for the person, shown under the header; empty hides it (the
    // sheet opened by the person themselves needs no reason).
    void setReason(const QString& reason);
    QString reason() const;
    // "try-it" or "privacy".
    QString panelName() const;

    void performPrimaryAction();
    // Rebuilds at once instead of on the next turn.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRebuild();
    // Only the download's progress changed: the cards show it without being rebuilt.
    bool followProgressInPlace();
    QWidget* makeHeader();
    QWidget* makeReason();
    // Exactly as tall as the content at the sheet's width.
    void fitHeight();
    QWidget* makePanel();
    QWidget* makeFooter();
    QWidget* makeStatusLine(const LocalAISetupFacts& facts);
    void use(const LocalModelManifest& entry);
    void dismiss();

    ModelInstaller& m_installer;
    LocalAIModelLoadMonitor& m_loadMonitor;
    Actions m_actions;
    QList<LocalModelManifest> m_catalog;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_reason = nullptr;
    SheetLabel* m_reasonText = nullptr;
    QList<QWidget*> m_rebuilt;
    QList<LocalAIModelCard*> m_cards;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_primary = nullptr;
    QAbstractButton* m_unload = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QString m_statusText;
    std::optional<LocalAISetupFacts> m_shownFacts;
    bool m_showsTryIt = false;
    bool m_rebuildPending = false;
};

} // namespace zavovoz
