#pragma once
// The three sheet bodies of the share flow, each on the window background colour at its
// fixed width: the confirmation to move a local project to the cloud (its texts and primary
// button follow the access policy it is given), the progress sheet (with or without spinner
// and Cancel) and the failure sheet. Plain views: the actions are the caller's. Owned by
// their Qt parent; main thread.

#include "Store/Cloud/ZavovozCloudAccessPolicy.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace zavovoz {

class SheetButton;

// A sheet body painted on the window background.
class ShareSheetSurface : public QWidget {
    Q_OBJECT
public:
    explicit ShareSheetSurface(int width, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LocalProjectShareConfirmationSheet : public ShareSheetSurface {
    Q_OBJECT
public:
    static constexpr int width = 460;

    LocalProjectShareConfirmationSheet(const QString& projectName, const ZavovozCloudAccessPolicy& policy,
        std::function<void()> confirmAction, std::function<void()> cancelAction, QWidget* parent = nullptr);

    // "Move to Cloud", "Sign In" or "Finish Setup", by what the account still needs.
    static QString primaryButtonTitle(const ZavovozCloudAccessPolicy& policy);
    SheetButton* confirmButton() const { return m_confirm; }
    SheetButton* cancelButton() const { return m_cancel; }

private:
    SheetButton* m_confirm;
    SheetButton* m_cancel;
};

class LocalProjectShareProgressSheet : public ShareSheetSurface {
    Q_OBJECT
public:
    static constexpr int width = 420;

    // Without a cancel action the sheet has no Cancel button.
    LocalProjectShareProgressSheet(const QString& title, const QString& message, bool showsProgress,
        std::optional<std::function<void()>> cancelAction, QWidget* parent = nullptr);

    SheetButton* cancelButton() const { return m_cancel; }

private:
    SheetButton* m_cancel = nullptr;
};

class LocalProjectShareFailureSheet : public ShareSheetSurface {
    Q_OBJECT
public:
    static constexpr int width = 440;

    LocalProjectShareFailureSheet(
        const QString& message, std::function<void()> dismissAction, QWidget* parent = nullptr);

    SheetButton* okButton() const { return m_ok; }

private:
    SheetButton* m_ok;
};

} // namespace zavovoz
