#pragma once
// Credentials of the authenticating service: the joined and wrapped text forms the peer speaks,
// and the protected form in which they are stored in the settings file.

#include <QByteArray>
#include <QString>
#include <optional>

QByteArray Base64Encode(const QByteArray &data);   // standard alphabet, '=' padding
QByteArray Base64Decode(const QByteArray &text);   // characters outside the alphabet ('=' too) are skipped

// "{" + Base64 of the text's bytes (Windows-1252) + "}".
QString WrapCredential(const QString &text);
// A text of two or more characters in braces is decoded from the inside; any other stays as it is.
QString UnwrapCredential(const QString &text);

struct CredentialParts
{
    QString user;
    QString password;
    QString domain;
    bool operator==(const CredentialParts &) const = default;
};

// user//password//domain. The peer's protocol has no escape: a "//" inside a password splits it.
QString JoinCredentials(const CredentialParts &parts);
CredentialParts SplitCredentials(const QString &joined);

// The login line: "serverlogin:" + wrapped(joined + "//" + program name) + LF.
QByteArray LoginText(const CredentialParts &parts, const QString &programName);

// The credentials record of the main window (`authtyp`).
struct authtyp
{
    bool save = false;      // program: AUTHSAVE; session: the operator's choice to save
    bool coder = true;      // program: AUTHCODER
    QString user;
    QString domain;
    QString password;
    QString hint;
    QString entry;
    CredentialParts parts() const { return {user, password, domain}; }
};

// Stored form: encrypted with a random per-user key ($XDG_CONFIG_HOME/OXAwin/userkey, mode 0600).
bool IsProtectedCredential(const QString &stored);
// The protected text, or nothing when it cannot be protected (never falls back to clear text).
std::optional<QString> ProtectCredential(const QString &plain);
// Reads any of the three forms; a protected text that cannot be opened gives nothing.
std::optional<QString> ReadCredential(const QString &stored);
