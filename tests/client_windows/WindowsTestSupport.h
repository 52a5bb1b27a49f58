#pragma once
// Helpers of the window tests: whole files, and a main window without a server in a folder of
// its own, on a fake clock.

#include "Clock.h"
#include "ImageList.h"
#include "IniFile.h"
#include "MdiFrame.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What an icon shows, to compare it with a picture of the main window's image list.
inline QImage picture(const QIcon &icon)
{
    return icon.pixmap(16).toImage();
}

// The pictures of the items, separators left out.
inline QList<QImage> pictures(const QList<QAction *> &items)
{
    QList<QImage> images;
    for (const QAction *item : items)
        if (!item->isSeparator())
            images << picture(item->icon());
    return images;
}

inline QList<QImage> imageList(std::initializer_list<int> indices)
{
    QList<QImage> images;
    for (int index : indices)
        images << picture(ImageListIcon(index));
    return images;
}

// Every item of a window's menus and tool bars has a caption and a hint.
inline void ExpectItemTexts(const QString &window, const QList<QAction *> &items)
{
    for (const QAction *item : items) {
        if (item->isSeparator())
            continue;
        EXPECT_FALSE(item->text().isEmpty()) << window.toStdString() << " item without caption";
        EXPECT_FALSE(item->statusTip().isEmpty())
            << window.toStdString() << " " << item->text().toStdString() << " without hint";
    }
}

inline void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setProgramClock(&fakeClock);
        ProgramFolder::setDataFolderForTests(dir.path());
        {
            // No host: the main window neither connects nor starts a LAN server.
            IniFile settings(ProgramFolder::settingsFolder() + QStringLiteral("CLIENT.INI"));
            settings.WriteString(QStringLiteral("PROGRAMM"), QStringLiteral("HOST"), QString());
            settings.WriteString(QStringLiteral("PROGRAMM"), QStringLiteral("TCPIPPORT"), QStringLiteral("1700"));
        }
        main = std::make_unique<TMainForm>(QStringList{QStringLiteral("OXAwin"), QStringLiteral("CLIENT.INI")});
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        main.reset();
        ProgramFolder::setDataFolderForTests(QString());
        setProgramClock(nullptr);
    }

    FakeClock fakeClock;
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> main;
};
