#pragma once
// The About box: program icon, name, version and date, and a link; icon and link open the
// maker's pages. A fixed dialog of the size of its content, centred on the screen.

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

// "%s V%s / %s": the executable's name in capitals, its version and its file date.
QString VersionText(const QString &exeName, const QString &version, const QString &date);

class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    // Empty addresses stand for the default pages.
    TFormAbout(const QString &iconUrl, const QString &linkUrl, QWidget *parent = nullptr);

    QPushButton *ProgramIcon;
    QLabel *Version;
    QLabel *Label4;

    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OpenPage(const QUrl &url);
    QUrl m_iconUrl;
    QUrl m_linkUrl;
};
