#pragma once
// The product's wordmark: the application image "ZavovozWordmark" scaled to fit with its
// aspect ratio kept, or, without that image, the italic text "zavovoz" in the primary text
// colour. The caller gives the size. Owned by its Qt parent; main thread.

#include <QPixmap>
#include <QWidget>

namespace zavovoz {

class ZavovozLogoView : public QWidget {
    Q_OBJECT
public:
    // Where the image is looked up among the application's resources.
    static constexpr const char* wordmarkResource = ":/images/ZavovozWordmark.png";

    explicit ZavovozLogoView(QWidget* parent = nullptr);

    bool showsImage() const { return !m_wordmark.isNull(); }
    // The fallback text's font: the kit's face at 32 points (pixels here), black weight, italic.
    static QFont fallbackFont();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_wordmark;
};

} // namespace zavovoz
