#pragma once

#include <QWidget>
#include <array>

class BandChart;
class DbTableModel;
class FileViewStrip;
class LedNumber;
class Prompts;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class ReadingGrid;
class RecordedFileView;
class StatusLight;
class TesterSession;
class ToolPanelTab;
struct ShownReading;

// One tester page: draws its tester's session (five LED displays with the lamps' serial numbers
// and states, the five-band chart, the side panel with the data grid) and hands the operator's
// actions to it.
class TesterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLamps = 5;

    TesterPage(QWidget* parent, TesterSession& session, Prompts& prompts);
    ~TesterPage() override;

    TesterSession& session() const { return m_session; }

    // Components, by the names the rest of the program knows them.
    QPushButton* startButton() const { return m_startButton; }
    QCheckBox* drawAllCheck() const { return m_drawAllCheck; }
    StatusLight* statusLight() const { return m_statusLight; }
    QComboBox* viewWindowList() const { return m_viewWindowList; }
    QComboBox* stepList() const { return m_stepList; }
    QComboBox* scrollList() const { return m_scrollList; }
    BandChart* chart() const { return m_chart; }
    ToolPanelTab* sidePanel() const { return m_sidePanel; }
    // Between the chart and the side panel.
    QSplitter* sidePanelSplitter() const { return m_splitter; }
    ReadingGrid* grid() const { return m_grid; }
    DbTableModel* gridModel() const { return m_gridModel; }
    // File > Open's progress and Cancel over the chart, and the reading of an opened file.
    FileViewStrip* fileStrip() const { return m_fileStrip; }
    RecordedFileView* fileView() const { return m_fileView; }
    LedNumber* led(int lamp) const { return m_leds[lamp - 1]; }
    QLineEdit* serialNumberEdit(int lamp) const { return m_serials[lamp - 1]; }
    QLabel* lifeLabel(int lamp) const { return m_lifeLabels[lamp - 1]; }
    QFrame* ledBlock(int lamp) const { return m_ledBlocks[lamp - 1]; }

    // Gives the session the spans the three lists stand for; an unselected list counts as its
    // default so the spans stay positive.
    void readSpansFromLists();
    void blankLeds();
    // While held, Start cannot begin a run (a long command of the window is under way); a run
    // that goes on can still be stopped.
    void holdStart(bool held);

    // Handlers of the page's own controls.
    void onViewWindowChanged();
    void onStepChanged();
    void onScrollChanged();
    void onDrawAllToggled();
    // After the chart zoomed into a rectangle with the pixel rows top to bottom: all
    // five lamp axes take the range the rectangle selects on the band its top edge lies in.
    void onChartZoomed(int top, int bottom);
    void onChartZoomUndone();

signals:
    // The session's alarms were raised, changed or cleared.
    void alarmsChanged();

private:
    QWidget* buildLeftColumn();
    QWidget* buildLedBlock(int lamp);
    QWidget* buildSplitter();
    // Gives the side panel the width its layout asks for.
    void fitSidePanel();
    void connectSession();
    void showReading(const ShownReading& reading);
    void showTimeWindow(bool now);
    void showLife();
    void showRunState(bool running);
    void showStartState();
    // The spans the three lists stand for; an unselected list counts as its default.
    double viewWindowSpan() const;
    double stepSpan() const;
    double scrollSpan() const;

    TesterSession& m_session;
    Prompts& m_prompts;
    QPushButton* m_startButton = nullptr;
    QCheckBox* m_drawAllCheck = nullptr;
    StatusLight* m_statusLight = nullptr;
    QComboBox* m_viewWindowList = nullptr;
    QComboBox* m_stepList = nullptr;
    QComboBox* m_scrollList = nullptr;
    BandChart* m_chart = nullptr;
    ToolPanelTab* m_sidePanel = nullptr;
    QSplitter* m_splitter = nullptr;
    ReadingGrid* m_grid = nullptr;
    DbTableModel* m_gridModel = nullptr;
    FileViewStrip* m_fileStrip = nullptr;
    RecordedFileView* m_fileView = nullptr;
    std::array<LedNumber*, kLamps> m_leds{};
    std::array<QLineEdit*, kLamps> m_serials{};
    std::array<QLabel*, kLamps> m_lifeLabels{};
    std::array<QFrame*, kLamps> m_ledBlocks{};
    bool m_startHeld = false;
};
