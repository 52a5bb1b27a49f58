#pragma once
// The maker's web pages behind the About boxes of both programs. The addresses are settings;
// only a http or https address with a host is ever shown or opened.

#include <QString>
#include <QUrl>

// The address as a URL when it is a http or https address with a host; an empty URL otherwise.
QUrl WebAddress(const QString &text);

// The link a label shows for the address: its readable form, escaped; empty for an empty URL.
QString WebLinkText(const QUrl &url);

// The pages used while the settings name none (installations set their own).
inline const QString DefaultHomePage = QStringLiteral("https://www.oxa.example/");
inline const QString DefaultInfoPage = QStringLiteral("https://www.oxa.example/info");
