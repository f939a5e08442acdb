#pragma once
// The last step of a first sign-in: "How did you hear about Zavovoz?" and "Finish Setup",
// which makes sure a team is active and reports the answer; a failure stays in the form as
// an inline message and the button may be pressed again. Owned by its Qt parent; main thread
// (the finish runs on the pool).

#include <QFuture>
#include <QList>
#include <QPair>
#include <QWidget>
#include <functional>

class QComboBox;
class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class ZavovozCloudAuthSheetHost;

class ZavovozCloudNativeSetupView : public QWidget {
    Q_OBJECT
public:
    // (wire value, label), in menu order.
    static const QList<QPair<QString, QString>>& heardAboutUsOptions();

    ZavovozCloudNativeSetupView(
        ZavovozCloudAuthSheetHost& host, std::function<void()> finishAction, QWidget* parent = nullptr);
    // Waits for a finish still running on the pool: it calls the host, which may go next.
    ~ZavovozCloudNativeSetupView() override;

    void finishSetup();
    bool isSaving() const { return m_isSaving; }
    QString heardAboutUs() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setError(const QString& message);
    void setSaving(bool saving);

    ZavovozCloudAuthSheetHost& m_host;
    std::function<void()> m_finishAction;
    QComboBox* m_picker;
    SheetButton* m_button;
    QWidget* m_error = nullptr;
    QVBoxLayout* m_layout;
    bool m_isSaving = false;
    QFuture<void> m_finishTask;
};

} // namespace zavovoz
