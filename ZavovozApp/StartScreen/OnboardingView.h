#pragma once
// The first-run page of a project window ("onboarding-screen"): the wordmark, "Choose how to
// start" and two choice cards, working locally ("Continue") or setting up the cloud account.
// The cards stand side by side while the column is at least 904 points wide, else stacked.
// Holds no state: each button calls its action and nothing else; the host's actions end
// onboarding. Owned by its host window; main thread.

#include <QScrollArea>
#include <functional>

class QBoxLayout;
class QLayout;

namespace zavovoz {

class SheetButton;

class OnboardingView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr const char* accessibilityIdentifier = "onboarding-screen";
    static constexpr const char* localCardIdentifier = "onboarding-local-card";
    static constexpr const char* cloudCardIdentifier = "onboarding-cloud-card";
    static constexpr int cardWidth = 444;
    static constexpr int cardSpacing = 16;
    // Two cards and the space between them.
    static constexpr int sideBySideWidth = 2 * cardWidth + cardSpacing;

    OnboardingView(
        std::function<void()> continueFreeAction, std::function<void()> startCloudAction, QWidget* parent = nullptr);

    bool cardsSideBySide() const { return m_sideBySide; }
    SheetButton* continueButton() const { return m_continueButton; }
    SheetButton* cloudButton() const { return m_cloudButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLayout* makeHeader();
    QWidget* makeCard(const QString& identifier, const QString& symbol, const QString& title, const QString& detail,
        SheetButton* button);
    void arrangeCards();

    std::function<void()> m_continueFreeAction;
    std::function<void()> m_startCloudAction;
    QWidget* m_column = nullptr;
    QWidget* m_localCard = nullptr;
    QWidget* m_cloudCard = nullptr;
    QBoxLayout* m_cardsLayout = nullptr;
    SheetButton* m_continueButton = nullptr;
    SheetButton* m_cloudButton = nullptr;
    bool m_sideBySide = true;
};

} // namespace zavovoz
