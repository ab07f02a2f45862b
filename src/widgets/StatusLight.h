#pragma once

#include <QColor>
#include <QWidget>

// A round indicator light: lit in its lit colour, dark otherwise.
class StatusLight : public QWidget {
    Q_OBJECT
public:
    explicit StatusLight(QWidget* parent = nullptr);

    bool lit() const { return m_lit; }
    void setLit(bool lit);
    void setLitColor(const QColor& color) { m_litColor = color; }
    // An alarm shows red whether the light is lit or not, until it is cleared. When a click on
    // the light clears it, the light's tooltip and description say so.
    bool alarm() const { return m_alarm; }
    void setAlarm(bool alarm, bool clickAcknowledges = false);

    QSize sizeHint() const override { return {18, 18}; }

signals:
    // The operator clicked the light (to acknowledge an alarm).
    void clicked();

public:
    // What assistive technology reads as the light's state.
    static constexpr const char* kReceiving = "receiving";
    static constexpr const char* kIdle = "idle";
    static constexpr const char* kAlarm = "alarm";
    static constexpr const char* kAlarmToAcknowledge = "alarm: click the light to acknowledge";

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void describeState();

    bool m_lit = false;
    bool m_alarm = false;
    bool m_clickAcknowledges = false;
    QColor m_litColor = Qt::green;
};
