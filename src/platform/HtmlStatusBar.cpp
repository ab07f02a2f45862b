#include "platform/HtmlStatusBar.h"

#include <QLabel>
#include <QRegularExpression>

HtmlStatusBar::HtmlStatusBar(QWidget* parent) : QStatusBar(parent), m_panel(new QLabel(this)) {
    m_panel->setTextFormat(Qt::RichText);
    m_panel->setFixedWidth(1000);
    m_panel->setObjectName("StatusPanel0");
    addWidget(m_panel);
    setFixedHeight(25);
    setSizeGripEnabled(false);
}

void HtmlStatusBar::setPanelText(const QString& markup) {
    m_markup = markup;
    m_panel->setText(toRichText(markup));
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
