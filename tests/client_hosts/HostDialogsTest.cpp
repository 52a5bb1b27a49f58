/*
 * Drives the host-list and host-entry dialogs against a temporary INI file seeded with three
 * hosts, one per connection mode, and checks what each button leaves in the combo box, the edit
 * fields and the HOSTS section. The fixture swaps the error and question boxes for lambdas that
 * record their texts and reply with the answer flag, so a test can choose yes or no. The list is
 * built on the entry dialog: its edit and new buttons fill that dialog, then the entry's OK button
 * checks and writes. The last test prepares the domain password dialog alone.
 */
#include "Credentials.h"
#include "IniFile.h"
#include "domainpw.h"
#include "host.h"
#include "hosts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class HostDialogs : public ::testing::Test
{
protected:
    // Members are built in declaration order, so dir must precede ini, whose path lies inside it,
    // and entry must precede list, which keeps a pointer to it.
    HostDialogs()
        : oldConfig(qgetenv("XDG_CONFIG_HOME")), ini(dir.filePath("OXAwin.INI")), list(&entry)
    {
        // Whatever the dialogs store under the user's configuration lands in the temporary
        // directory; the destructor puts the saved value back.
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        ini.WriteString("HOSTS", "Local", "LocalHost;1700;DULANSTART");
        ini.WriteString("HOSTS", "Com", "com-server;4000;wut");
        // The braced third field is a protected credential: the list shows it only as " + Passwd"
        // and the entry dialog selects RBAuth for it.
        ini.WriteString("HOSTS", "Plant", "10.1.1.5;1700;{dS8vcC8vZA==}");
        entry.setSettings(&ini);
        list.setSettings(&ini);
        // Every validation message ends up in errors instead of a message box, so tests can count
        // them.
        entry.showErrors = [this](const QString &e) { errors << e; };
        // Each question is recorded and answered with the current answer, so a test sets answer
        // before clicking to take the no or yes branch.
        entry.confirm = [this](const QString &q) { questions << q; return answer; };
        list.confirm = [this](const QString &q) { questions << q; return answer; };
    }
    ~HostDialogs() override { qputenv("XDG_CONFIG_HOME", oldConfig); }

    QTemporaryDir dir;
    QByteArray oldConfig;
    IniFile ini;
    THost entry;
    THostlist list;
    QStringList errors, questions;
    bool answer = true;
};
} // namespace

TEST_F(HostDialogs, ListShowsEntriesWithTheirModes)
{
    list.Refresh();
    ASSERT_EQ(list.Hostbox->count(), 3);
    EXPECT_EQ(list.Hostbox->itemText(0), "Local=LocalHost;1700;DULANSTART");
    EXPECT_EQ(list.Hostbox->itemText(1), "Com=com-server;4000;wut");
    EXPECT_EQ(list.Hostbox->itemText(2), "Plant=10.1.1.5;1700 + Passwd");
    EXPECT_EQ(list.Hostbox->currentIndex(), 0);
}

TEST_F(HostDialogs, EditShowsTheEntryWithItsMode)
{
    list.Refresh();
    list.Hostbox->setCurrentIndex(1);
    // EditBtnClick copies the selected combo line into the entry dialog and splits it into name,
    // host, port and mode; the wut suffix selects RBWUT.
    list.EditBtnClick();
    EXPECT_EQ(entry.Eintrag->text(), "Com=com-server;4000;wut");
    EXPECT_EQ(entry.Nam->text(), "Com");
    EXPECT_EQ(entry.Hst->text(), "com-server");
    EXPECT_EQ(entry.Prt->value(), 4000);
    EXPECT_TRUE(entry.RBWUT->isChecked());
    // NeuBtnClick resets the entry for a new host: the marker "-", port 1700 and RBohne.
    list.NeuBtnClick();
    EXPECT_EQ(entry.Eintrag->text(), "-");
    EXPECT_EQ(entry.Prt->value(), 1700);
    EXPECT_TRUE(entry.RBohne->isChecked());
}

TEST_F(HostDialogs, EntryChecksShowAllFailuresAndWriteNothing)
{
    entry.ShowEntry(QString(), QString(), QString());
    entry.Prt->setValue(0);
    // All three checks run before reporting, so empty name, empty host and port 0 come back as one
    // message with a line each, and nothing is added to HOSTS.
    EXPECT_FALSE(entry.OKBtnClick());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "Name <> \"\" !\nHost <> \"\" !\n1 <= Port <= 65535 !");
    EXPECT_EQ(ini.ReadSection("HOSTS").size(), 3);
}

TEST_F(HostDialogs, AnEntryThatCannotBeWrittenKeepsTheDialogOpen)
{
    IniFile blocked(dir.filePath("OXAwin.INI/sub/x.INI"));   // a file stands where a folder should be
    entry.setSettings(&blocked);
    entry.ShowEntry(QString(), QString(), QString());
    entry.Nam->setText("New");
    entry.Hst->setText("h");
    // Writing fails because the path runs through a file; OKBtnClick returns false and the dialog
    // stays shown.
    EXPECT_FALSE(entry.OKBtnClick());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("ERROR: Cannot write"));
    EXPECT_TRUE(entry.isVisible());
}

TEST_F(HostDialogs, OverwriteAsksAndNoWritesNothing)
{
    entry.ShowEntry("Com", "com-server;4000;wut", "Com=com-server;4000;wut");
    entry.Hst->setText("other");
    entry.RBDULAN->setChecked(true);
    answer = false;
    // With no, OKBtnClick still returns true after its one overwrite question, but Com keeps its
    // stored line.
    EXPECT_TRUE(entry.OKBtnClick());
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(ini.ReadString("HOSTS", "Com", ""), "com-server;4000;wut");
    answer = true;
    entry.ShowEntry("Com", "com-server;4000;wut", "Com=com-server;4000;wut");
    entry.Hst->setText("other");
    entry.RBDULAN->setChecked(true);
    EXPECT_TRUE(entry.OKBtnClick());
    // With yes the line is rebuilt from the edited host, the kept port and the DULANSTART mode.
    EXPECT_EQ(ini.ReadString("HOSTS", "Com", ""), "other;4000;DULANSTART");
}

TEST_F(HostDialogs, AuthenticatedEntryStoresProtectedCredentials)
{
    CredentialParts presetSeen;
    // askCredentials stands in for the credential prompt; it records the preset it gets and
    // answers with new parts.
    entry.askCredentials = [&](const QString &, const CredentialParts &preset) -> std::optional<CredentialParts> {
        presetSeen = preset;
        return CredentialParts{"user", "s3cret", "dom"};
    };
    entry.ShowEntry("Plant", "10.1.1.5;1700;{dS8vcC8vZA==}", "Plant=10.1.1.5;1700 + Passwd");
    EXPECT_TRUE(entry.RBAuth->isChecked());
    EXPECT_TRUE(entry.OKBtnClick());
    // The preset comes from the credential already stored for Plant.
    EXPECT_EQ(presetSeen, (CredentialParts{"u", "p", "d"}));
    const QString value = ini.ReadString("HOSTS", "Plant", "");
    EXPECT_TRUE(value.startsWith("10.1.1.5;1700;"));
    EXPECT_FALSE(value.contains("s3cret"));
    // The third field holds the parts only in protected form; ReadCredential joins them with "//".
    const QString stored = value.section(';', 2);
    EXPECT_TRUE(IsProtectedCredential(stored));
    EXPECT_EQ(ReadCredential(stored), QString("user//s3cret//dom"));

    // An empty optional means the prompt was cancelled.
    entry.askCredentials = [](const QString &, const CredentialParts &) { return std::optional<CredentialParts>(); };
    entry.ShowEntry(QString(), QString(), QString());
    entry.Nam->setText("New");
    entry.Hst->setText("h");
    entry.RBAuth->setChecked(true);
    EXPECT_TRUE(entry.OKBtnClick());
    EXPECT_EQ(ini.ReadString("HOSTS", "New", ""), "h;1700");   // cancelled: saved without credentials
}

TEST_F(HostDialogs, DeleteAsksAndRemovesOnYes)
{
    list.Refresh();
    list.Hostbox->setCurrentIndex(1);
    answer = false;
    // Each click asks once; with no the key survives, with yes it is erased and the combo drops to
    // two lines.
    list.DeleteBtnClick();
    EXPECT_TRUE(ini.ValueExists("HOSTS", "Com"));
    answer = true;
    list.DeleteBtnClick();
    EXPECT_FALSE(ini.ValueExists("HOSTS", "Com"));
    EXPECT_EQ(list.Hostbox->count(), 2);
    EXPECT_EQ(questions.size(), 2);
}

TEST(DomainPWDlg, OffersSavingOnlyWhenAllowed)
{
    TDomainPWDlg dlg;
    // With the last argument false the save choice stays off; the password is hidden and the
    // target appears in Ziel.
    dlg.Prepare({"u", "p", "d"}, true, "<hint>", "10.1.1.5:1700", false);
    EXPECT_EQ(dlg.Entered(), (CredentialParts{"u", "p", "d"}));
    EXPECT_EQ(dlg.Password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.SaveChosen());
    EXPECT_EQ(dlg.Ziel->text(), "10.1.1.5:1700");
    // With the last argument true the save choice is on, and an empty preset leaves the user field
    // empty.
    dlg.Prepare({}, true, QString(), QString(), true);
    EXPECT_TRUE(dlg.SaveChosen());
    EXPECT_TRUE(dlg.Benutzer->text().isEmpty());
}
