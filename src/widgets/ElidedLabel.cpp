/*
 * Draws the label's text cut short with an ellipsis at its present contents width, while text()
 * keeps the whole string, and asks for a minimum width of only an "M" and an ellipsis.
 */
#include "widgets/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for the ellipsis and a character or two; the height of one line.
    const QSize full = QLabel::minimumSizeHint();
    // A short text asks for no more than its own width.
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("M\u2026"))),
            full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    // shownText is worked out again on each paint, so a change of width takes effect without
    // setting the text again.
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
