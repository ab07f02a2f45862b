#include "platform/ToolPanelTab.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ToolPanelTab::ToolPanelTab(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
}

int ToolPanelTab::addPanel(const QString& name, const QString& caption, QWidget* content, int openWidth) {
    auto* frame = new QWidget(this);
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(caption, frame);
    title->setStyleSheet("font-weight: bold;");
    auto* hide = new QPushButton(QString::fromUtf8("\u2715"), frame);
    hide->setObjectName(name + "HideButton");
    hide->setToolTip("Hide this panel (Tools > Unhide Panel brings it back)");
    hide->setFixedSize(20, 20);
    hide->setFlat(true);
    header->addWidget(title, 1);
    header->addWidget(hide);
    layout->addLayout(header);
    layout->addWidget(content, 1);
    m_layout->addWidget(frame, 1);
    const int index = static_cast<int>(m_panels.size());
    m_panels.push_back({name, frame, openWidth});
    connect(hide, &QPushButton::clicked, this, [this, index] { setPanelHidden(index, true); });
    updateWidth();
    return index;
}

bool ToolPanelTab::isPanelHidden(int index) const {
    return m_panels.at(index).frame->isHidden();
}

void ToolPanelTab::setPanelHidden(int index, bool hidden) {
    m_panels.at(index).frame->setHidden(hidden);
    updateWidth();
    emit layoutChanged();
}

void ToolPanelTab::showAllPanels() {
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        m_panels[i].frame->setHidden(false);
    updateWidth();
    emit layoutChanged();
}

QString ToolPanelTab::panelName(int index) const {
    return m_panels.at(index).name;
}

int ToolPanelTab::panelOpenWidth(int index) const {
    return m_panels.at(index).openWidth;
}

void ToolPanelTab::updateWidth() {
    int width = 0;
    for (const Panel& panel : m_panels) {
        if (!panel.frame->isHidden())
            width = std::max(width, panel.openWidth);
    }
    setFixedWidth(width == 0 ? 0 : width + 4);
    setVisible(width != 0);
}
