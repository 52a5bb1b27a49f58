#pragma once
// A session link that is always connected and drops everything the session hands it.

#include "ServerSession.h"

struct NullSessionLink : SessionLink
{
    bool linkConnected() const override { return true; }
    void linkWrite(const QByteArray &) override {}
    void postSendNext() override {}
    void writeLog(const QString &) override {}
    void showCommand(const QString &) override {}
    void credentialRequest(const QString &) override {}
};
