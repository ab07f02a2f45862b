#pragma once

#include <QWidget>

class QPushButton;
class QLabel;
class QVBoxLayout;

// A docking tool panel along the right edge of a page holding captioned panels. A panel can be
// hidden by the operator; showAllPanels brings every hidden panel back.
class ToolPanelTab : public QWidget {
    Q_OBJECT
public:
    explicit ToolPanelTab(QWidget* parent = nullptr);

    // Adds a panel with a caption around content; returns its index.
    int addPanel(const QString& name, const QString& caption, QWidget* content, int openWidth);
    int panelCount() const { return static_cast<int>(m_panels.size()); }
    bool isPanelHidden(int index) const;
    void setPanelHidden(int index, bool hidden);
    void showAllPanels();
    QString panelName(int index) const;
    int panelOpenWidth(int index) const;

signals:
    void layoutChanged();

private:
    struct Panel {
        QString name;
        QWidget* frame;
        int openWidth;
    };
    void updateWidth();

    QVBoxLayout* m_layout;
    std::vector<Panel> m_panels;
};
