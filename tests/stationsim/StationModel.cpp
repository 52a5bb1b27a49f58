#include "StationModel.h"

#include <QRegularExpression>

namespace {
SimStation makeStation(int number, const char *name, const char *model, const char *version,
                       const char *prompt)
{
    SimStation s;
    s.number = number;
    s.name = name;
    s.model = model;
    s.version = version;
    s.prompt = prompt;
    return s;
}
} // namespace

StationModel::StationModel()
{
    SimStation &a1 = add(makeStation(2, "ZENTRALE", "R7222", "3.12", "A1>"));
    a1.params["KANAL"] = {"Netz", "Kessel", "Pumpe", "Licht"};
    a1.params["EEINH"] = {"kWh", "kWh", "m3", "kWh"};
    a1.help["KANAL"] = {"Kanal## **: Kanalnamen lesen", "Kanal n=Name: Kanalnamen setzen"};

    SimStation &b = add(makeStation(11, "HALLE2", "R7221", "2.40", "B11>"));
    b.user = 2;
    b.rights = 3;
    b.params["KANAL"] = {"Zaehler1", "Zaehler2"};

    add(makeStation(23, "LAGER", "ZOL-T", "1.05", "C2>"));
    addBuiltIns();
}

SimStation &StationModel::attached()
{
    return *find(m_attached);
}

SimStation *StationModel::find(int number)
{
    for (auto &s : m_stations)
        if (s.number == number)
            return &s;
    return nullptr;
}

SimStation &StationModel::add(SimStation station)
{
    if (SimStation *old = find(station.number)) {
        *old = std::move(station);
        return *old;
    }
    m_stations.push_back(std::move(station));
    return m_stations.back();
}

void StationModel::addCommand(const QString &keyword, Handler handler)
{
    m_commands[keyword.toUpper()] = std::move(handler);
}

QString StationModel::addressText(int number)
{
    const int letter = (number - 1) / 10;
    const int digit = (number - 1) % 10;
    return QString(QChar('A' + letter)) + (digit ? QString::number(digit) : QString());
}

int StationModel::addressNumber(const QString &text, int *length)
{
    static const QRegularExpression re("^([A-Z])([1-9]?): ");
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0;
    *length = int(m.capturedLength());
    const int number = (m.captured(1).at(0).unicode() - 'A') * 10 + 1
        + (m.captured(2).isEmpty() ? 0 : m.captured(2).toInt());
    return number <= 255 ? number : 0;
}

QStringList StationModel::answer(const QString &line)
{
    // A terminal sends its caret line with the station's prompt in front; the station reads past it.
    const QString &prompt = attached().prompt;
    const QString request = !prompt.isEmpty() && line.startsWith(prompt) ? line.mid(prompt.size()) : line;
    QStringList lines;
    for (const QString &command : request.split(','))
        if (!command.trimmed().isEmpty())
            lines += answerOne(command.trimmed());
    return lines;
}

QStringList StationModel::answerOne(const QString &command)
{
    int length = 0;
    const int number = addressNumber(command, &length);
    QString text = command.mid(length).trimmed();
    // "aa:" addresses the attached station as well.
    if (text.startsWith("aa:", Qt::CaseInsensitive))
        text = text.mid(3).trimmed();
    SimStation *station = find(number ? number : m_attached);
    if (!station)
        return {"<<STATION " + command.left(length).trimmed() + " NOT ON U-LAN>>"};

    static const QRegularExpression keywordRe("^([?A-Za-z@]+)");
    const QString keyword = keywordRe.match(text).captured(1).toUpper();
    const QString args = text.mid(keyword.size());
    if (station->locked.count(keyword) != 0)
        return {"KEIN ZUGRIFF"};
    const auto it = m_commands.find(keyword);
    if (it != m_commands.end())
        return it->second(*this, *station, args);

    // Parameters: "Name## **" reads all rows, "Name rows=value" writes.
    const auto param = station->params.find(keyword);
    if (param == station->params.end())
        return {"<<UNKNOWN COMMAND " + keyword + ">>"};
    auto &rows = param->second;
    const int eq = args.indexOf('=');
    if (eq < 0)
        return {rows.empty() ? QString() : QStringList(rows.begin(), rows.end()).join(';')};
    const QString value = args.mid(eq + 1).trimmed();
    for (const QString &item : args.left(eq).trimmed().split('+', Qt::SkipEmptyParts)) {
        const QStringList range = item.split("..");
        const int from = range.value(0).toInt();
        const int to = range.size() > 1 ? range.value(1).toInt() : from;
        if (from < 1 || to > 255 || to < from)
            return {"<<RANGE ERROR>>"};
        if (size_t(to) > rows.size())
            rows.resize(size_t(to));
        for (int r = from; r <= to; ++r)
            rows.at(size_t(r - 1)) = value == "_" ? QString() : value;
    }
    return {"OK"};
}

void StationModel::addBuiltIns()
{
    addCommand("whoami", [](StationModel &, SimStation &s, const QString &) {
        return QStringList{QString("%1: %2,%3 [%4]").arg(addressText(s.number)).arg(s.user)
                               .arg(s.rights).arg(s.name)};
    });
    addCommand("ver", [](StationModel &, SimStation &s, const QString &) {
        return QStringList{QString("%1 V%2").arg(s.model, s.version)};
    });
    // "dirn_" is the station's own directory line, "dirn" one line per station on the bus.
    addCommand("dirn", [](StationModel &m, SimStation &own, const QString &args) {
        QStringList lines;
        for (const auto &s : m.stations())
            if (!args.startsWith('_') || s.number == own.number)
                lines << QString("%1;%2;%3 ;V%4").arg(addressText(s.number), s.name, s.model, s.version);
        return lines;
    });
    addCommand("?", [](StationModel &, SimStation &s, const QString &args) {
        const auto it = s.help.find(args.trimmed().toUpper());
        return it == s.help.end() ? QStringList{"<<NO HELP FOR " + args.trimmed() + ">>"}
                                  : it->second;
    });
}
