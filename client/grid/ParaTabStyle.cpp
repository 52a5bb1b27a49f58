#include "ParaTabStyle.h"

#include "OXAunit.h"

#include <cctype>
#include <cmath>

const QStringList ModelColumnTexts = {QStringLiteral("Alle"), QStringLiteral("R7221"),
                                      QStringLiteral("7229"), QStringLiteral("R7222"),
                                      QStringLiteral("ZolT"), QStringLiteral("VybT")};

QString EditMaskOf(const TParaTabStyle &style)
{
    const int length = std::max(style.Length, 0);
    switch (style.ParaColumnType) {
    case ColText:
    case ColDecimal:
        return RepeatChar(QLatin1Char('c'), length) + QStringLiteral(";0; ");
    case ColNumber:
        return RepeatChar(QLatin1Char('#'), length) + QStringLiteral(";0;_");
    case ColIdentifier:
        return RepeatChar(QLatin1Char('a'), length) + QStringLiteral(";0;_");
    case ColTime:
        return QStringLiteral("!90:00;1;_");
    default:
        return style.EditMask;
    }
}

QString ToInputMask(const QString &editMask)
{
    // The last two ';' fields are "save literals" and the blank character.
    QStringList parts = editMask.split(QLatin1Char(';'));
    QChar blank = QLatin1Char(' ');
    if (parts.size() >= 3) {
        const QString b = parts.takeLast();
        if (!b.isEmpty())
            blank = b.at(0);
        parts.removeLast();
    } else if (parts.size() == 2) {
        parts.removeLast();
    }
    const QString mask = parts.join(QLatin1Char(';'));

    // Every position is optional: a required one would keep the editor from closing on an
    // entry the check on leaving the cell completes ("7:5" in a time cell).
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    QString out;
    bool anyChar = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case 'L':
        case 'l': out += QLatin1Char('a'); break;
        case 'A':
        case 'a': out += QLatin1Char('n'); break;
        case 'C':
        case 'c': out += QLatin1Char('x'); anyChar = true; break;
        case '0':
        case '9': out += QLatin1Char('0'); break;
        case '#': out += QLatin1Char('#'); break;
        case '>':
        case '<': out += c; break;
        case '!': break;    // blank suppression has no counterpart
        case '\\':
            if (i + 1 < mask.size())
                out += QLatin1Char('\\') + mask.at(++i);
            break;
        default:
            if (qtSpecial.contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    if (out.isEmpty())
        return {};
    // The line edit drops its blank character from the text wherever it stands, so a blank
    // that can be typed would be lost: such a mask blanks with a character no one types.
    if (anyChar)
        blank = QChar(0x2007);
    return out + QLatin1Char(';') + blank;
}

int CellValue(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

std::optional<QString> CheckNumber(const QString &text)
{
    // ',' and '.' are both the decimal separator, whatever the desktop's locale: the station
    // writes '.', an operator may type either. Group separators are not read.
    const QString t = text.trimmed();
    bool ok = false;
    const double value = QLocale::c().toDouble(CommaToPoint(t), &ok);
    // "nan" and "inf" are no numbers to a station.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return t;
}

std::optional<QString> CheckIdentifier(const QString &text, int length)
{
    const QString id = text.trimmed().rightJustified(length, QLatin1Char('0'), true);
    for (const QChar c : id)
        if (!std::isxdigit(c.unicode() < 128 ? c.unicode() : 'x'))
            return std::nullopt;
    return id.toUpper();
}

QString CheckTime(const QString &text)
{
    const long minutes = std::lround(TextToTime(text.trimmed()) * 86400.0) / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                  .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

static int StepModulus(const TParaTabStyle &style, int linkModulus)
{
    switch (style.ParaColumnType) {
    case ColStates2:
    case ColStates3:
    case ColStates4:
    case ColStates5:
        return style.ParaColumnType - ColStates2 + 2;
    case ColList:
        return int(style.Choices.count(QLatin1Char(';'))) + 1;
    case ColEdge:
    case ColCheck:
        return 2;
    case ColLinked:
        return linkModulus;
    case ColModel:
        return 6;
    default:
        return 0;
    }
}

std::optional<QString> SteppedValue(const TParaTabStyle &style, const QString &text, StepKey key,
                                    int linkModulus)
{
    const int k = StepModulus(style, linkModulus);
    if (k <= 0)
        return std::nullopt;
    // Other keys step a list backwards: (v + n) mod (n + 1).
    const int64_t step = (style.ParaColumnType == ColList && key == StepKey::OtherKey) ? k - 1 : 1;
    const int64_t v = (int64_t(CellValue(text)) + step) % k;
    return QString::number(v < 0 ? v + k : v);
}

static QString ChoiceField(const QString &choices, int index)
{
    const QStringList fields = choices.split(QLatin1Char(';'));
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

QString ChoiceText(const TParaTabStyle &style, const QString &text)
{
    switch (style.ParaColumnType) {
    case ColStates2:
    case ColStates3:
    case ColStates4:
    case ColStates5:
        if (text.isEmpty() || style.Choices.isEmpty())
            return text;
        return ChoiceField(style.Choices, text.at(0).unicode() - '0');
    case ColList:
        return ChoiceField(style.Choices, CellValue(text));
    case ColModel:
        if (!text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('5'))
            return ModelColumnTexts.at(text.at(0).unicode() - '0');
        return {};
    case ColReadOnly:
        return text;
    default:
        return {};
    }
}
