#include "widgets/LedNumber.h"

#include "widgets/LedNumberAccessible.h"

#include <QAccessible>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kMargin = 6;
// Digits no wider than this part of their height, as on a real display, however wide the widget.
constexpr qreal kWidestDigit = 0.75;

// Segments a..g as bits 0..6.
int segmentsOf(QChar c) {
    switch (c.toUpper().unicode()) {
    case '0':
        return 0b0111111;
    case '1':
        return 0b0000110;
    case '2':
        return 0b1011011;
    case '3':
        return 0b1001111;
    case '4':
        return 0b1100110;
    case '5':
        return 0b1101101;
    case '6':
        return 0b1111101;
    case '7':
        return 0b0000111;
    case '8':
        return 0b1111111;
    case '9':
        return 0b1101111;
    case '-':
        return 0b1000000;
    case 'E':
        return 0b1111001;
    default:
        return 0;
    }
}

struct Cell {
    int segments = 0;
    bool point = false;
};

std::vector<Cell> cellsOf(const QString& text) {
    std::vector<Cell> cells;
    for (QChar c : text) {
        if ((c == '.' || c == ',') && !cells.empty()) {
            cells.back().point = true;
            continue;
        }
        cells.push_back({segmentsOf(c), false});
    }
    return cells;
}

// Draws one digit of width w and height h at (x, y), the set segments in lit, the others unlit.
void drawDigit(QPainter& p, qreal x, qreal y, qreal w, qreal h, const Cell& cell, const QColor& lit,
               const QColor& unlit) {
    const qreal t = w * 0.18;
    const qreal half = h / 2;
    const QRectF seg[7] = {
        {x + t, y, w - 2 * t, t},                         // a
        {x + w - t, y + t, t, half - 1.5 * t},            // b
        {x + w - t, y + half + t / 2, t, half - 1.5 * t}, // c
        {x + t, y + h - t, w - 2 * t, t},                 // d
        {x, y + half + t / 2, t, half - 1.5 * t},         // e
        {x, y + t, t, half - 1.5 * t},                    // f
        {x + t, y + half - t / 2, w - 2 * t, t},          // g
    };
    for (int i = 0; i < 7; ++i) {
        QPainterPath path;
        path.addRoundedRect(seg[i].adjusted(0.5, 0.5, -0.5, -0.5), t / 3, t / 3);
        p.fillPath(path, (cell.segments >> i) & 1 ? lit : unlit);
    }
    p.setBrush(cell.point ? lit : unlit);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(x + w + t * 0.3, y + h - t, t, t));
}

} // namespace

LedNumber::LedNumber(QWidget* parent) : QWidget(parent), m_lit(Qt::green), m_unlit(Qt::darkGreen) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    LedNumberAccessible::install();
}

void LedNumber::setText(const QString& text) {
    if (text == m_text)
        return;
    const QString old = std::exchange(m_text, text);
    update();
    // A text update only: the display has no numeric value interface, and a value-change event
    // without one is dropped by the AT-SPI bridge with a warning for every reading.
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent textUpdate(this, 0, old, m_text);
        QAccessible::updateAccessibility(&textUpdate);
    }
}

void LedNumber::setColumns(int columns) {
    m_columns = columns;
    updateGeometry();
}

void LedNumber::setColors(const QColor& lit, const QColor& unlit) {
    m_lit = lit;
    m_unlit = unlit;
    update();
}

int LedNumber::margin() const {
    // A low display keeps its digits rather than its border.
    return std::clamp(height() / 8, 2, kMargin);
}

int LedNumber::digitHeight() const {
    return std::max(height() - 2 * margin(), 0);
}

QSize LedNumber::sizeHint() const {
    return {m_columns * 26 + 12, 44};
}

void LedNumber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    std::vector<Cell> cells = cellsOf(m_text);
    // A text longer than the display gets more columns rather than being cut.
    const int columns = std::max<int>(m_columns, static_cast<int>(cells.size()));
    const int margin = this->margin();
    const qreal digitHeight = this->digitHeight();
    const qreal pitch = std::min<qreal>((width() - 2 * margin) / columns, digitHeight * kWidestDigit / 0.72);
    const qreal digitWidth = pitch * 0.72;
    // Numbers are right-aligned: the columns a narrow display does not need are left dark.
    const qreal left = width() - margin - columns * pitch;
    const int firstTextColumn = columns - static_cast<int>(cells.size());
    for (int column = 0; column < columns; ++column) {
        Cell cell = column >= firstTextColumn ? cells[column - firstTextColumn] : Cell{};
        drawDigit(p, left + column * pitch, margin, digitWidth, digitHeight, cell, m_lit, m_unlit);
    }
}
