#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Prompts;
class QFrame;
class QLabel;
class QPushButton;
class VersionInfo;

// The About box: product name and file version read from the program's own version record, the
// maker's lines and web address, and the rights notice. Modal, centred on the screen, fixed size.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    // Opens a web address; false when the desktop could not start a browser.
    using UrlOpener = std::function<bool(const QUrl&)>;

    // Reads the version record of programFile. When it cannot be read, the box still opens
    // and its program line tells why.
    AboutBox(QWidget* parent, Prompts& prompts, const QString& programFile);
    ~AboutBox() override;

    // The maker's web address that m_webLabel opens.
    static QUrl makerWebAddress();

    // Replaces the desktop's opener (QDesktopServices::openUrl) of the web address.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // Texts recomputed on every activation: caption, program line, rights notice.
    void refreshTexts();
    // The click on the web address.
    void openWebAddress();
    // The Licences button: the third-party components and their licences.
    void showLicences();

    // The rights notice for a given year: the year range ends in that year.
    static QString rightsNotice(int currentYear);
    // The terms Kandelo is offered under, shown below the rights notice.
    static QString licenceNotice();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();

    Prompts& m_prompts;
    UrlOpener m_openUrl;
    std::unique_ptr<VersionInfo> m_versionInfo;
    QString m_versionInfoError; // why m_versionInfo is missing
    bool m_centred = false;

    QLabel* m_programName = nullptr;
    QFrame* m_panel = nullptr;
    QLabel* m_programIcon = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_developerLabel = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLabel* m_contactLabel = nullptr;
    QLabel* m_webLabel = nullptr;
    QFrame* m_bevel = nullptr;
    QLabel* m_copyrightLabel = nullptr;
    QLabel* m_rightsLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_licencesButton = nullptr;
};

// Creates the About box for the program file programFile (normally the running executable),
// shows it modally through prompts.execDialog and destroys it once it is closed.
void showAboutBox(QWidget* parent, Prompts& prompts, const QString& programFile);
