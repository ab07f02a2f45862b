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
class TVerInfoRes;

// The About box: product name and file version read from the program's own version record, the
// maker's lines and web address, and the rights notice. Modal, centred on the screen, fixed size.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // Opens a web address; false when the desktop could not start a browser.
    using UrlOpener = std::function<bool(const QUrl&)>;

    // Reads the version record of programFile. When it cannot be read, the box still opens
    // and its program line tells why.
    TfrmAbout(QWidget* parent, Prompts& prompts, const QString& programFile);
    ~TfrmAbout() override;

    // The maker's web address that lblInfo opens.
    static QUrl makerWebAddress();

    // Replaces the desktop's opener (QDesktopServices::openUrl) of the web address.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // Texts recomputed on every activation: caption, program line, rights notice.
    void FormActivate();
    // The click on the web address.
    void lblInfoClick();

    // The rights notice for a given year: the year range ends in that year.
    static QString rightsNotice(int currentYear);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();

    Prompts& m_prompts;
    UrlOpener m_openUrl;
    std::unique_ptr<TVerInfoRes> VerInfoRes;
    QString m_verInfoError; // why VerInfoRes is missing
    bool m_centred = false;

    QLabel* ProgramName = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblDeveloper = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblContact = nullptr;
    QLabel* lblInfo = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* lblRights = nullptr;
    QPushButton* OKButton = nullptr;
};

// Creates the About box for the program file programFile (normally the running executable),
// shows it modally through prompts.execDialog and destroys it once it is closed.
void ShowAboutBox(QWidget* parent, Prompts& prompts, const QString& programFile);
