#pragma once
// Tests of the triangle run on the fake clock and with the C locale's decimal point.

#include "Clock.h"

#include <QLocale>
#include <gtest/gtest.h>

class DreieckFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setProgramClock(&clock);
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        setProgramClock(nullptr);
        QLocale::setDefault(savedLocale);
    }

    FakeClock clock;
    QLocale savedLocale;
};
