#pragma once

#include <QWidget>

// Seven-segment LED number display: the segments of every digit column are drawn in the unlit
// colour, those of the shown text in the lit colour.
class LedNumber : public QWidget {
    Q_OBJECT
public:
    explicit LedNumber(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setColumns(int columns);
    void setColors(const QColor& lit, const QColor& unlit);

    QSize sizeHint() const override;
    // Height in pixels of the digits as drawn at the display's present size.
    int digitHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int margin() const;

    QString m_text;
    int m_columns = 4;
    QColor m_lit;
    QColor m_unlit;
};
