#pragma once
// One rating of a model card: its label in the caption font, then five dots of 7 points, 3
// apart, filled in the plum accent up to the rating and in the border colour after it. Read
// by assistive technology as one element ("Speed 4 of 5"). Owned by its Qt parent; main
// thread.

#include <QWidget>

namespace zavovoz {

class LocalAIRatingView : public QWidget {
    Q_OBJECT
public:
    LocalAIRatingView(const QString& label, int rating, QWidget* parent = nullptr);

    int rating() const { return m_rating; }
    // The dots drawn filled: the rating within 0...5.
    int filledDots() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    int m_rating;
};

} // namespace zavovoz
