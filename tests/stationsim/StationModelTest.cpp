#include "StationModel.h"

#include <gtest/gtest.h>

TEST(StationModel, AddressTextsAndNumbers)
{
    EXPECT_EQ(StationModel::addressText(1), "A");
    EXPECT_EQ(StationModel::addressText(2), "A1");
    EXPECT_EQ(StationModel::addressText(11), "B");
    EXPECT_EQ(StationModel::addressText(255), "Z4");
    int length = 0;
    EXPECT_EQ(StationModel::addressNumber("B: ver.", &length), 11);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(StationModel::addressNumber("Z4: x", &length), 255);
    EXPECT_EQ(StationModel::addressNumber("Z5: x", &length), 0);
    EXPECT_EQ(StationModel::addressNumber("whoami", &length), 0);
}

TEST(StationModel, IdentificationGoesToTheAddressedStation)
{
    StationModel m;
    EXPECT_EQ(m.answer("whoami"), QStringList{"A1: 1,5 [ZENTRALE]"});
    EXPECT_EQ(m.answer("B: whoami"), QStringList{"B: 2,3 [HALLE2]"});
    EXPECT_EQ(m.answer("B: ver."), QStringList{"R7221 V2.40"});
    EXPECT_EQ(m.answer("aa:dirn_,"), QStringList{"A1;ZENTRALE;R7222 ;V3.12"});
    EXPECT_EQ(m.answer("B: dirn_"), QStringList{"B;HALLE2;R7221 ;V2.40"});
    const QStringList dir = m.answer("dirn");
    ASSERT_EQ(dir.size(), 3);
    EXPECT_EQ(dir.at(1), "B;HALLE2;R7221 ;V2.40");
    EXPECT_TRUE(m.answer("D: ver.").at(0).startsWith("<<"));
}

TEST(StationModel, ParametersAreReadAndWritten)
{
    StationModel m;
    EXPECT_EQ(m.answer("Kanal## **"), QStringList{"Netz;Kessel;Pumpe;Licht"});
    EXPECT_EQ(m.answer("Kanal 1..2+4=Aus"), QStringList{"OK"});
    EXPECT_EQ(m.answer("kanal## **"), QStringList{"Aus;Aus;Pumpe;Aus"});
    EXPECT_EQ(m.answer("Kanal 6=Neu"), QStringList{"OK"});
    EXPECT_EQ(m.answer("Kanal## **"), QStringList{"Aus;Aus;Pumpe;Aus;;Neu"});
    EXPECT_EQ(m.answer("Kanal 3=_,Kanal## **"), (QStringList{"OK", "Aus;Aus;;Aus;;Neu"}));
    EXPECT_TRUE(m.answer("Kanal 0=x").at(0).startsWith("<<"));
    EXPECT_TRUE(m.answer("Nichts## **").at(0).startsWith("<<"));
    m.attached().locked.insert("KANAL");
    EXPECT_EQ(m.answer("Kanal## **,EEinh## **"), (QStringList{"KEIN ZUGRIFF", "kWh;kWh;m3;kWh"}));
}

TEST(StationModel, HelpAndAddedCommands)
{
    StationModel m;
    EXPECT_EQ(m.answer("? kanal").size(), 2);
    EXPECT_TRUE(m.answer("? nichts").at(0).startsWith("<<"));
    m.addCommand("dd", [](StationModel &, SimStation &s, const QString &) {
        return QStringList{s.name + " 12.5 kW"};
    });
    EXPECT_EQ(m.answer("C2: dd#"), QStringList{"LAGER 12.5 kW"});
    EXPECT_TRUE(m.answer("").isEmpty());
}

TEST(StationModel, ALeadingPromptIsReadPast)
{
    StationModel m;
    const QString prompt = m.attached().prompt;
    ASSERT_FALSE(prompt.isEmpty());
    EXPECT_EQ(m.answer(prompt + "whoami"), m.answer("whoami"));
    EXPECT_EQ(m.answer(prompt + "Kanal## **"), m.answer("Kanal## **"));
    EXPECT_FALSE(m.answer(prompt + "whoami").at(0).startsWith("<<"));
}
