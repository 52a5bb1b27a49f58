/*
 * Accepts only strict-parsed http or https addresses with a host, and makes an HTML-escaped anchor
 * for a label from an accepted address.
 */
#include "WebAddress.h"

QUrl WebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return {};
    return url;
}

QString WebLinkText(const QUrl &url)
{
    if (url.isEmpty())
        return {};
    const QString shown = url.toDisplayString().toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), shown);
}
