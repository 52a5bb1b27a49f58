#pragma once
// The host entry dialog: name, host, port and connection mode of one entry of HOSTS.

#include "Credentials.h"

#include <QDialog>
#include <functional>
#include <optional>

class IniFile;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

class THost : public QDialog
{
    Q_OBJECT
public:
    explicit THost(QWidget *parent = nullptr);

    void ApplyTexts();
    void setSettings(IniFile *settings) { m_settings = settings; }
    // An existing entry: its name, raw value and the line the list shows; a new one: empty texts.
    void ShowEntry(const QString &name, const QString &value, const QString &displayLine);

    // False when a check failed or the entry could not be written (the dialog stays open).
    bool OKBtnClick();
    void AbbrBtnClick();

    // Asks for credentials with the given hint and preset; nothing on Cancel. Set by the main window.
    std::function<std::optional<CredentialParts>(const QString &hint, const CredentialParts &preset)> askCredentials;
    std::function<bool(const QString &question)> confirm;
    std::function<void(const QString &errors)> showErrors;

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *Eintrag, *Nam, *Hst;
    QSpinBox *Prt;
    QGroupBox *RadioGroup1;
    QRadioButton *RBohne, *RBDULAN, *RBWUT, *RBAuth;
    QToolButton *OKBtn, *AbbrBtn;

signals:
    void finishedEntry();            // the host list shows again

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    IniFile *m_settings = nullptr;
    QString m_third;                 // third field of the entry shown
    QString m_overwriteQuestion;     // text 2740, "%s" the entry's name
    QString m_credentialsHint;       // text 2741, "%s" host, "%d" port
};
