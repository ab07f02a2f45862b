/*
 * Draws an 18-pixel round light and keeps its accessible description and tool tip in step with its
 * lit and alarm state. Each setter returns early when nothing changes; otherwise it rewrites the
 * description and tool tip and then repaints.
 */
#include "widgets/StatusLight.h"

#include <QMouseEvent>
#include <QPainter>

StatusLight::StatusLight(QWidget* parent) : QWidget(parent) {
    // Fixed at the size hint, 18 by 18, so layouts never stretch it.
    setFixedSize(sizeHint());
    setAccessibleName("Status light");
    // Sets the starting state, idle, together with its tool tip.
    describeState();
}

void StatusLight::describeState() {
    // Only a change is announced: a light that blinks with every batch of input would otherwise
    // keep a screen reader talking.
    const QString state = !m_alarm              ? (m_lit ? kReceiving : kIdle)
                          : m_clickAcknowledges ? kAlarmToAcknowledge
                                                : kAlarm;
    if (accessibleDescription() != state)
        setAccessibleDescription(state);
    setToolTip(!m_alarm              ? QStringLiteral("Lights up as lines arrive from the instrument")
               : m_clickAcknowledges ? QStringLiteral("A lamp failed: click the red light to acknowledge")
                                     : QStringLiteral("Alarm: see the status bar"));
}

void StatusLight::setLit(bool lit) {
    if (lit == m_lit)
        return;
    m_lit = lit;
    describeState();
    update();
}

void StatusLight::setAlarm(bool alarm, bool clickAcknowledges) {
    if (alarm == m_alarm && clickAcknowledges == m_clickAcknowledges)
        return;
    m_alarm = alarm;
    m_clickAcknowledges = clickAcknowledges;
    describeState();
    update();
}

void StatusLight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    // Alarm red takes precedence over lit; a light that is neither lit nor alarmed is dark grey.
    painter.setBrush(m_alarm ? QColor(230, 20, 20) : m_lit ? m_litColor : QColor(60, 70, 60));
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

void StatusLight::mouseReleaseEvent(QMouseEvent* event) {
    // Emits clicked only for a left-button release inside the widget, so a press dragged off the
    // light does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
