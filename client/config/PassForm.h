#pragma once
// The login window: the operator logs in to the station the PC is attached to, logs out, and
// sets the passwords, rights and login timeouts of the station's five users (1 is the Master).

#include "StationForm.h"

class QLineEdit;
class TAbfrDlgPass;

namespace PassTextId {
constexpr int Caption = 600, Station = 602, StationShown = 603, User = 604, UserShown = 605,
              LoginUser = 606, Password = 608, UserOptions = 610, OptionsUser = 612, NewPassword = 614,
              Rights = 616, Timeout = 618, Login = 620, Logout = 621, ChangePassword = 622,
              ConfirmationDiffers = 623, MasterOnlyWithoutLogin = 624;
}

// The station's commands; station is the attached station, passwords are given without blanks.
bool IsDigits(const QString &text);
QString LoginCommand(uint8_t station, int user, const QString &password);
QString LogoutCommand(uint8_t station);
// " rights" and, when timeText is a number above 0, " timeout" (a text that is no number: 100).
QString OptionsText(int rights, const QString &timeText);
QString PasswordCommand(uint8_t station, int user, const QString &current, const QString &newPassword,
                        const QString &options);
QString OptionsCommand(uint8_t station, int user, const QString &current, const QString &options);

inline constexpr WindowKind wkPass{3, "Pass"};

class TPassForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TPassForm(ChildHost &host);
    WindowKind Kind() const override { return wkPass; }

    QLabel *Label1, *StatLabel, *Label2, *UserLabel, *LabListe, *LabPass, *LabNutzerPara, *LabNutzer,
        *LabNeu, *LabRechte, *LabTime;
    QComboBox *CombListe, *CombNutzer, *CombRechte;
    QLineEdit *EditPass, *EditNeu, *EditTime;
    QAction *BtnLogin, *BtnLogout, *BtnPass;
    TAbfrDlgPass *AbfrDlgPass;

    void BtnLoginClick();
    void BtnLogoutClick();
    void BtnPassClick();
    void CombListeChange();
    void CombNutzerChange();

protected:
    void ApplyWindowTexts() override;
    void StationIdentified() override;
    void LoadFinished(bool) override;
    void WMStationReply(const QStringList &lines) override;

private:
    void ShowWhoAmI(const QStringList &lines);
    void Send(const QString &command, bool login);
};
