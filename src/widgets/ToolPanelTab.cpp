/*
 * Stacks named panels vertically in one tab, each in a frame with a bold caption and a hide
 * button, and sizes the tab from the panels that are open. A panel is addressed by the index
 * addPanel returned, or by name through panelIndex. Hiding or showing panels recomputes the tab's
 * minimum width and emits layoutChanged. loadLayout and saveLayout keep each panel's name, width
 * and hidden state in per-tab sections of an INI file, together with any width the operator
 * widened the tab to. Both do nothing while m_settingsFile is empty.
 */
#include "widgets/ToolPanelTab.h"

#include "util/IniFile.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

ToolPanelTab::ToolPanelTab(QString settingsName, QWidget* parent)
    : QWidget(parent), m_settingsName(std::move(settingsName)), m_layout(new QVBoxLayout(this)) {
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
    // The index is the panel's position in m_panels, and the hide button's lambda captures it.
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
    // Hides or shows the frame only; the panel keeps its open width for when it returns.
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

namespace {
// Kept beside COUNT, where nothing that reads the panel sections looks.
const QString kOperatorWidthKey = QStringLiteral("TABWIDTH");
// The tab's margins around its panels.
constexpr int kFrameWidth = 4;
} // namespace

// Gives the widest open panel plus the tab's margins, or 0 when all panels are hidden: open panels
// 200 and 250 wide give 254.
int ToolPanelTab::openPanelsWidth() const {
    int width = 0;
    for (const Panel& panel : m_panels) {
        if (!panel.frame->isHidden())
            width = std::max(width, panel.openWidth + kFrameWidth);
    }
    return width;
}

int ToolPanelTab::tabWidth() const {
    const int open = openPanelsWidth();
    // A tab with no open panel is 0 wide, even if the operator widened it.
    return open == 0 ? 0 : std::max(open, m_operatorWidth);
}

void ToolPanelTab::setOperatorWidth(int width) {
    // Only a width beyond what the open panels need is kept: with panels needing 254, a width of
    // 300 is kept and 240 becomes 0.
    m_operatorWidth = width > openPanelsWidth() ? width : 0;
    updateGeometry();
}

QSize ToolPanelTab::sizeHint() const {
    return {tabWidth(), QWidget::sizeHint().height()};
}

void ToolPanelTab::updateWidth() {
    // Never narrower than its widest open panel; wider as the operator wants.
    const int width = openPanelsWidth();
    setMinimumWidth(width);
    // A tab whose panels are all hidden is hidden itself.
    setVisible(width != 0);
    updateGeometry();
}

int ToolPanelTab::panelIndex(const QString& name) const {
    // Names match regardless of letter case, and the first match wins.
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        if (m_panels[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

// The numbers n from 1 to `count` for which a section named prefix + n exists, in increasing order.
std::vector<int> panelSectionNumbers(const QStringList& sections, const QString& prefix, int count) {
    std::vector<int> numbers;
    for (const QString& section : sections) {
        if (!section.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString digits = section.mid(prefix.size());
        bool isNumber = false;
        const int number = digits.toInt(&isNumber);
        // The digits after the prefix must be a number's plain form within range: with count 4, a
        // suffix "2" is read while "02", "+2" and "5" are not.
        if (isNumber && number >= 1 && number <= count && QString::number(number) == digits)
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    // Sections that differ only in letter case give the same number, which is kept once.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace

void ToolPanelTab::loadLayout() {
    if (m_settingsFile.isEmpty())
        return;
    const IniFile ini(m_settingsFile);
    const int count = ini.readInteger(m_settingsName + "PANELS", "COUNT", 0);
    // COUNT is only the file's claim: the panel sections it really holds are read, each once.
    for (int i : panelSectionNumbers(ini.sectionNames(), m_settingsName + "PANEL", count)) {
        const QString section = m_settingsName + "PANEL" + QString::number(i);
        // A section naming no panel of this tab is skipped.
        const int index = panelIndex(ini.readString(section, "NAME", QString()));
        if (index < 0)
            continue;
        Panel& panel = m_panels[index];
        const int openWidth = ini.readInteger(section, "OPENWIDTH", panel.openWidth);
        // A stored width of zero or less keeps the panel's current width.
        if (openWidth > 0)
            panel.openWidth = openWidth;
        // Without a HIDDEN key, the panel keeps its current state.
        panel.frame->setHidden(ini.readBool(section, "HIDDEN", panel.frame->isHidden()));
    }
    updateWidth();
    // Runs after the loop, so the stored operator width is compared with the widths and hidden
    // states just loaded.
    setOperatorWidth(ini.readInteger(m_settingsName + "PANELS", kOperatorWidthKey, m_operatorWidth));
    emit layoutChanged();
}

void ToolPanelTab::saveLayout() const {
    if (m_settingsFile.isEmpty())
        return;
    IniFile ini(m_settingsFile);
    ini.writeInteger(m_settingsName + "PANELS", "COUNT", panelCount());
    // A file that never had a widened tab gets no key for it; a width taken back is written as 0.
    if (m_operatorWidth > 0 || ini.readInteger(m_settingsName + "PANELS", kOperatorWidthKey, 0) != 0)
        ini.writeInteger(m_settingsName + "PANELS", kOperatorWidthKey, m_operatorWidth);
    // Sections are renumbered from 1 in m_panels order on every save, whatever numbers the loaded
    // file used.
    for (int i = 1; i <= panelCount(); ++i) {
        const Panel& panel = m_panels[i - 1];
        const QString section = m_settingsName + "PANEL" + QString::number(i);
        const bool hidden = panel.frame->isHidden();
        // Panels here are always docked in this tab and pinned open.
        ini.writeString(section, "NAME", panel.name);
        ini.writeInteger(section, "OPENWIDTH", panel.openWidth);
        ini.writeBool(section, "LOCKED", true);
        ini.writeBool(section, "HIDDEN", hidden);
        ini.writeBool(section, "DOCKED", true);
        ini.writeBool(section, "VISIBLE", !hidden);
        ini.writeString(section, "TAB", m_settingsName);
        // Positions are the frame's place within this tab.
        ini.writeInteger(section, "LEFT", panel.frame->x());
        ini.writeInteger(section, "TOP", panel.frame->y());
        ini.writeInteger(section, "WIDTH", panel.openWidth);
    }
}
