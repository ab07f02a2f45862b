#include "widgets/AboutPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

QPixmap blankPixmap(int width, int height, qreal ratio) {
    QPixmap pixmap(qRound(width * ratio), qRound(height * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A pear-shaped bulb centred on (cx, cy) with the glass radius r, neck pointing down.
QPainterPath bulbGlass(qreal cx, qreal cy, qreal r) {
    QPainterPath path;
    const qreal neckHalf = r * 0.42;
    const qreal neckY = cy + r * 1.35;
    path.moveTo(cx - neckHalf, neckY);
    path.cubicTo(cx - neckHalf, cy + r * 0.8, cx - r, cy + r * 0.55, cx - r, cy);
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 180, -180);
    path.cubicTo(cx + r, cy + r * 0.55, cx + neckHalf, cy + r * 0.8, cx + neckHalf, neckY);
    path.closeSubpath();
    return path;
}

void drawBase(QPainter& p, qreal cx, qreal top, qreal r, const QColor& metal, const QColor& groove) {
    const qreal halfWidth = r * 0.42;
    const qreal ringHeight = r * 0.16;
    for (int i = 0; i < 4; ++i) {
        const QRectF ring(cx - halfWidth, top + i * ringHeight, 2 * halfWidth, ringHeight);
        p.setBrush(i % 2 == 0 ? metal : metal.darker(125));
        p.setPen(QPen(groove, r * 0.03));
        p.drawRoundedRect(ring, ringHeight * 0.4, ringHeight * 0.4);
    }
    QPainterPath tip;
    const qreal tipTop = top + 4 * ringHeight;
    tip.moveTo(cx - halfWidth * 0.8, tipTop);
    tip.lineTo(cx + halfWidth * 0.8, tipTop);
    tip.lineTo(cx + halfWidth * 0.3, tipTop + ringHeight * 1.2);
    tip.lineTo(cx - halfWidth * 0.3, tipTop + ringHeight * 1.2);
    tip.closeSubpath();
    p.setBrush(groove);
    p.setPen(Qt::NoPen);
    p.drawPath(tip);
}

void drawFilament(QPainter& p, qreal cx, qreal cy, qreal r, const QColor& colour, qreal width) {
    QPainterPath wire;
    const qreal top = cy - r * 0.12;
    const qreal bottom = cy + r * 1.3;
    wire.moveTo(cx - r * 0.22, bottom);
    wire.lineTo(cx - r * 0.28, top);
    const int turns = 6;
    for (int i = 0; i <= turns; ++i) {
        const qreal x = cx - r * 0.28 + i * (r * 0.56 / turns);
        wire.lineTo(x, top + (i % 2 == 0 ? 0 : -r * 0.14));
    }
    wire.lineTo(cx + r * 0.22, bottom);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wire);
}

} // namespace

QPixmap aboutLampPicture(int width, int height, qreal devicePixelRatio) {
    QPixmap pixmap = blankPixmap(width, height, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Night-blue ground.
    QLinearGradient ground(0, 0, 0, height);
    ground.setColorAt(0.0, QColor(0x10, 0x1c, 0x3a));
    ground.setColorAt(1.0, QColor(0x04, 0x07, 0x12));
    p.fillRect(QRectF(0, 0, width, height), ground);

    const qreal cx = width / 2.0;
    const qreal cy = height * 0.30;
    const qreal r = width * 0.27;

    // Glow around the lit lamp.
    QRadialGradient glow(cx, cy, width * 0.75);
    glow.setColorAt(0.0, QColor(255, 214, 120, 170));
    glow.setColorAt(0.45, QColor(255, 170, 60, 60));
    glow.setColorAt(1.0, QColor(255, 150, 40, 0));
    p.fillRect(QRectF(0, 0, width, height * 0.75), glow);

    // Glass, filament, base.
    QRadialGradient glass(cx - r * 0.3, cy - r * 0.35, r * 1.6);
    glass.setColorAt(0.0, QColor(255, 255, 240));
    glass.setColorAt(0.5, QColor(255, 236, 170));
    glass.setColorAt(1.0, QColor(250, 190, 80));
    p.setBrush(glass);
    p.setPen(QPen(QColor(255, 246, 220), 1.2));
    p.drawPath(bulbGlass(cx, cy, r));
    drawFilament(p, cx, cy, r, QColor(255, 120, 20), 1.6);
    drawBase(p, cx, cy + r * 1.35, r, QColor(196, 200, 210), QColor(90, 96, 110));

    // Highlight on the glass.
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(cx - r * 0.75, cy - r * 0.75, r * 1.5, r * 1.5), 110 * 16, 50 * 16);

    // Five readings over time, as the tester's chart shows them: one trace per lamp.
    const QColor traces[] = {QColor(255, 90, 90), QColor(255, 200, 60), QColor(110, 220, 110),
                             QColor(90, 180, 255), QColor(210, 130, 255)};
    const qreal chartTop = height * 0.70;
    const qreal band = (height - chartTop - 10) / 5.0;
    for (int lamp = 0; lamp < 5; ++lamp) {
        QPainterPath trace;
        const qreal base = chartTop + band * (lamp + 0.5);
        for (int x = 6; x <= width - 6; x += 2) {
            const qreal t = (x - 6) / qreal(width - 12);
            qreal y = base - band * 0.35 * std::exp(-6 * t) + band * 0.15 * std::sin(t * 11 + lamp * 1.7);
            if (lamp == 3 && t > 0.72)
                y = base + band * 0.45; // a lamp that failed
            if (x == 6)
                trace.moveTo(x, y);
            else
                trace.lineTo(x, y);
        }
        p.setPen(QPen(traces[lamp], 1.3));
        p.drawPath(trace);
    }
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
    p.drawLine(QPointF(6, chartTop - 4), QPointF(width - 6, chartTop - 4));
    return pixmap;
}

QPixmap makerLogo(int size, qreal devicePixelRatio) {
    QPixmap pixmap = blankPixmap(size, size, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Amber disc with a darker rim.
    const QRectF disc(1.5, 1.5, size - 3.0, size - 3.0);
    QRadialGradient amber(disc.center().x() - size * 0.15, disc.center().y() - size * 0.2, size * 0.75);
    amber.setColorAt(0.0, QColor(255, 206, 92));
    amber.setColorAt(1.0, QColor(224, 122, 20));
    p.setBrush(amber);
    p.setPen(QPen(QColor(150, 74, 10), 1.5));
    p.drawEllipse(disc);

    // White lamp emblem.
    const qreal cx = size / 2.0;
    const qreal r = size * 0.2;
    const qreal cy = size * 0.39;
    p.setBrush(QColor(255, 255, 255));
    p.setPen(Qt::NoPen);
    p.drawPath(bulbGlass(cx, cy, r));
    drawFilament(p, cx, cy, r, QColor(224, 122, 20), qMax(1.0, size / 40.0));
    drawBase(p, cx, cy + r * 1.35, r, QColor(255, 255, 255), QColor(190, 100, 20));
    return pixmap;
}
