#pragma once
// About box: program icon and name, version and build date, and two web pages of the maker, whose
// addresses are settings (PROGRAMM HOMEPAGE for the icon, INFOPAGE for the link). The box takes
// the size of its content each time its texts are set.

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class ChildHost;

QString AboutVersionText(const QString &version, const QString &date);

class TAbfrDlgAbout : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 620;

    // The web addresses are read through host.
    explicit TAbfrDlgAbout(ChildHost &host, QWidget *parent = nullptr);

    QToolButton *ProgramIcon;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Version;
    QPushButton *OKButton;

    void FormActivate();
    void ProgramIconClick();
    void Label5Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QUrl Page(const QString &key, const QString &standard) const;
    void OpenWebPage(const QUrl &url);
    ChildHost &m_host;
};
