#pragma once

#include <QLabel>

// A one-line plain-text label that never asks for more width than its layout has: a text too long
// for it is drawn cut short with an ellipsis, while text() keeps the whole of it. Whoever sets the
// text decides where the whole text can still be read (a tooltip, the accessible description).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
