#include "widgets/HtmlStatusBar.h"

#include "widgets/ElidedLabel.h"

#include <QLabel>
#include <QRegularExpression>

HtmlStatusBar::HtmlStatusBar(QWidget* parent)
    : QStatusBar(parent), m_panel(new QLabel(this)), m_alarm(new ElidedLabel(this)) {
    m_panel->setTextFormat(Qt::RichText);
    // The panel takes the bar's width but never holds the window wider than the operator wants.
    m_panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_panel->setObjectName("StatusPanel0");
    addWidget(m_panel, 1);
    m_alarm->setObjectName("alarmText");
    m_alarm->setStyleSheet("QLabel { color: rgb(200, 0, 0); font-weight: bold; }");
    m_alarm->setAccessibleName("Alarms");
    m_alarm->hide();
    addPermanentWidget(m_alarm);
    setFixedHeight(25);
    setSizeGripEnabled(false);
}

void HtmlStatusBar::setPanelText(const QString& markup) {
    m_markup = markup;
    m_panel->setText(toRichText(markup));
}

void HtmlStatusBar::setAlarmText(const QString& text) {
    m_alarm->setText(text);
    // The bar keeps its one line: a line too long for it is cut short on screen, and read whole
    // in the tooltip and by assistive technology, for which the label stays named "Alarms". The
    // label is shown first, so that the change is announced for a label that can be read.
    m_alarm->setToolTip(text);
    m_alarm->setVisible(!text.isEmpty());
    m_alarm->setAccessibleDescription(text);
}

void HtmlStatusBar::resizeEvent(QResizeEvent* event) {
    // However long the alarms, the panel keeps room for the progress of a command.
    m_alarm->setMaximumWidth(width() * 2 / 3);
    QStatusBar::resizeEvent(event);
}

QString HtmlStatusBar::alarmText() const {
    return m_alarm->text();
}

QString HtmlStatusBar::plainMarkup(const QString& text) {
    return R"(<p align="left"><B><I><FONT SIZE="12" COLOR="clBlack">)" + text.toHtmlEscaped() +
           "</FONT></i></b></p>";
}

QString HtmlStatusBar::toRichText(const QString& markup) {
    QString text = markup;
    static const QRegularExpression colorName(R"re(COLOR\s*=\s*"cl(\w+)")re",
                                              QRegularExpression::CaseInsensitiveOption);
    text.replace(colorName, R"(color="\1")");
    static const QRegularExpression size(R"re(<FONT([^>]*)SIZE\s*=\s*"(\d+)")re",
                                         QRegularExpression::CaseInsensitiveOption);
    text.replace(size, R"(<font\1style="font-size:\2pt")");
    return text;
}
