#pragma once

#include <QStatusBar>

class ElidedLabel;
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
    // panel so that progress texts and alarms never overwrite each other. A text wider than the
    // bar allows is shown shortened; its tooltip and accessible description hold all of it.
    void setAlarmText(const QString& text);
    QString alarmText() const;

    // The panel's markup for a plain text, in the panel's usual look.
    static QString plainMarkup(const QString& text);
    // The rich text Qt renders for a markup text.
    static QString toRichText(const QString& markup);

    ElidedLabel* alarmLabel() const { return m_alarm; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_panel;
    ElidedLabel* m_alarm;
    QString m_markup;
};
