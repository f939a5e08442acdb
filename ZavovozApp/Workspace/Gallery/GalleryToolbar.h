#pragma once
// The bar above the gallery: the view's name, the Cover and Fields menus (built from the
// store's field choices each time they open) and Add record. The menus change the active
// view's gallery settings through the store. Owned by the gallery view; the store outlives
// it; main thread.

#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace zavovoz {

class AnchoredMenu;
class SheetButton;
class SheetLabel;
class SpreadsheetStore;

class GalleryToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 48;

    GalleryToolbar(SpreadsheetStore& store, std::function<void()> addRecord, QWidget* parent);

    // The active view's name again.
    void refresh();

    SheetLabel* titleLabel() const { return m_title; }
    SheetButton* coverButton() const { return m_cover; }
    SheetButton* fieldsButton() const { return m_fields; }
    SheetButton* addRecordButton() const { return m_addRecord; }
    QMenu* openMenu() const;
    QMenu* makeCoverMenu();
    QMenu* makeFieldsMenu();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setCover(const std::optional<QUuid>& fieldID);
    void toggleField(const QUuid& fieldID);

    SpreadsheetStore& m_store;
    AnchoredMenu* m_menus;
    SheetLabel* m_title;
    SheetButton* m_cover;
    SheetButton* m_fields;
    SheetButton* m_addRecord;
};

} // namespace zavovoz
