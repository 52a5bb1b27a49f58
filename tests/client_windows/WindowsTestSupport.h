#pragma once
// Helpers of the window tests: whole files, and a main window without a server in a folder of
// its own, on a fake clock.

#include "Clock.h"
#include "MdiFrame.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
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
        main = std::make_unique<TMainForm>(QStringList{QStringLiteral("OXAwin")});
        QCoreApplication::processEvents();   // the start's connection attempt empties the queue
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
