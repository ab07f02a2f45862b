#pragma once

#include <QStatusBar>

class QLabel;

// A status bar of one wide panel whose text is HTML markup. The markup is kept as given; for
// showing, colour names of the "clBlack" kind and point font sizes are turned into Qt rich text.
class HtmlStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit HtmlStatusBar(QWidget* parent = nullptr);

    void setPanelText(const QString& markup);
    const QString& panelText() const { return m_markup; }
    // The pages' alarms, in plain text beside the panel; hidden when empty. Kept apart from the
    // panel so that progress texts and alarms never overwrite each other.
    void setAlarmText(const QString& text);
    QString alarmText() const;

    // The rich text Qt renders for a markup text.
    static QString toRichText(const QString& markup);

private:
    QLabel* m_panel;
    QLabel* m_alarm;
    QString m_markup;
};
