// Tools > Lamp Life...
#include "app/LifeWindow.h"
#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "session/Lab.h"
#include "session/TesterSession.h"
#include "util/IniFile.h"

// Each call opens a new window that deletes itself on close, with database credentials read from
// Config.ini at that moment.
void MainWindow::showLampLife() {
    const IniFile config(configFileName());
    auto* window = new LifeWindow(this, m_prompts, m_lab->jobPool(), m_reportSettings.life,
                                  DbCredentials::fromSettings(&config), m_docDataPath);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // When the active page has a connected data file, that file is queued for reading at once;
    // otherwise the window opens empty.
    TesterPage* page = activeTester();
    if (page != nullptr && page->session().connection()->isConnected())
        window->addFile(page->session().connection()->database());
}
