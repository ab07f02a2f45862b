#pragma once

#include <QWidget>

class QPushButton;
class QLabel;
class QVBoxLayout;

// A docking tool panel along the right edge of a page holding captioned panels. A panel can be
// hidden by the operator; showAllPanels brings every hidden panel back.
//
// The layout is kept in an INI file under sections named after the component (its object name
// followed by "PANELS" and "PANEL1", "PANEL2", ...), so every page whose panel has the same name
// shares them. The owner decides when the layout is loaded and saved.
//
// The operator may widen the tab beyond the widest open panel (its owner puts it beside a
// splitter); that width is kept under its own key of the "PANELS" section.
class ToolPanelTab : public QWidget {
    Q_OBJECT
public:
    // settingsName names the layout's sections in the settings file, so it must never change.
    explicit ToolPanelTab(QString settingsName, QWidget* parent = nullptr);

    // Adds a panel with a caption around content; returns its index.
    int addPanel(const QString& name, const QString& caption, QWidget* content, int openWidth);
    int panelCount() const { return static_cast<int>(m_panels.size()); }
    bool isPanelHidden(int index) const;
    void setPanelHidden(int index, bool hidden);
    void showAllPanels();
    QString panelName(int index) const;
    int panelOpenWidth(int index) const;
    // The width the tab asks for: the operator's, or else that of its widest open panel; 0 when
    // every panel is hidden.
    int tabWidth() const;
    // The operator's width; one narrower than the widest open panel counts as none.
    void setOperatorWidth(int width);
    QSize sizeHint() const override;

    void setSettingsFile(const QString& fileName) { m_settingsFile = fileName; }
    const QString& settingsFile() const { return m_settingsFile; }
    // Restores what the settings file holds for panels of known names; a missing file or
    // section leaves the layout as it is.
    void loadLayout();
    // Writes the layout of every panel; a write that fails raises its error.
    void saveLayout() const;

signals:
    void layoutChanged();

private:
    struct Panel {
        QString name;
        QWidget* frame;
        int openWidth;
    };
    void updateWidth();
    int panelIndex(const QString& name) const;
    int openPanelsWidth() const;

    QVBoxLayout* m_layout;
    std::vector<Panel> m_panels;
    QString m_settingsName;
    QString m_settingsFile;
    int m_operatorWidth = 0;
};
