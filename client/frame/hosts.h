#pragma once
// The host list: shows the entries of HOSTS and opens the entry dialog to edit, add or delete them.

#include <QDialog>
#include <functional>

class IniFile;
class QComboBox;
class QLabel;
class QToolButton;
class THost;

class THostlist : public QDialog
{
    Q_OBJECT
public:
    THostlist(THost *hostDialog, QWidget *parent = nullptr);

    void ApplyTexts();
    void setSettings(IniFile *settings) { m_settings = settings; }
    void Refresh();                  // fills Hostbox from HOSTS, the first line selected

    void EditBtnClick();
    void NeuBtnClick();
    void DeleteBtnClick();
    void AbbrBtnClick();

    // Asks Yes/No; tests replace it.
    std::function<bool(const QString &question)> confirm;

    QLabel *Label1, *Label2;
    QComboBox *Hostbox;
    QToolButton *EditBtn, *DeleteBtn, *NeuBtn, *AbbrBtn;

signals:
    void closedList();               // the main window rebuilds its host menu

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString selectedName() const;

    THost *m_hostDialog;
    IniFile *m_settings = nullptr;
    QStringList m_names;             // entry names in Hostbox order
    QString m_deleteQuestion;        // text 2726, "%s" the entry's name
};
