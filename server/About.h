#pragma once
// The About box: program name, version and date, and two links to the maker's pages.

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

// "%s V%s / %s": the executable's name in capitals, its version and its file date.
QString VersionText(const QString &exeName, const QString &version, const QString &date);
// Only web addresses are opened from the settings.
bool IsWebAddress(const QUrl &url);

class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    TFormAbout(const QString &iconUrl, const QString &linkUrl, QWidget *parent = nullptr);

    QLabel *Version;
    QPushButton *Label4;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OpenPage(const QString &url);
};
