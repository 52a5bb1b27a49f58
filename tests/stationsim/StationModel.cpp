/*
 * Simulates a bus of stations that answer terminal command lines. answer splits a line into
 * commands, carries an address from one command to the next and hands each command to answerOne.
 * answerOne runs a handler registered under the command's upper-case keyword or, failing that,
 * reads or writes the station's parameter rows through answerParameter. A station's rows are
 * seeded by add and addGroup from the parameter groups that fit its model. The handlers share the
 * model's value stack, which is cleared at the start of each line, so that one command can push
 * values that later commands on the same line pop.
 */
#include "StationModel.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace {
// Letters, digits and these marks make a keyword; "egest1", "rel@" and "Datum~//" are keywords
// of their own beside "egest", "rel" and "Datum".
bool isKeywordChar(QChar c)
{
    // A line that starts with another mark, such as "!", "-" or ">", still yields that single mark
    // as its keyword, as keywordOf shows.
    return c.isLetterOrNumber() || QStringLiteral("~@/&>").contains(c);
}

QString keywordOf(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && isKeywordChar(text.at(n)))
        ++n;
    // The upper-cased result is also the key into the command map and the station's params. For
    // example, "Kanal## **" gives "KANAL" and leaves "## **" to the caller as arguments.
    return text.left(n == 0 ? 1 : n).toUpper();
}

bool hasModel(const SimParamGroup &group, const QString &model)
{
    // A group with no model list applies to every model.
    return group.models.isEmpty() || group.models.split(' ', Qt::SkipEmptyParts).contains(model);
}

std::vector<QString> startValues(const SimParamGroup &group)
{
    // A group with no row count has exactly as many rows as it has listed values.
    const int rows = group.rows > 0 ? group.rows : int(group.values.size());
    std::vector<QString> values;
    for (int i = 0; i < rows; ++i)
        values.push_back(i < group.values.size() ? group.values.at(i)
                                                 : QString(group.pattern).replace("%1", QString::number(group.firstRow + i)));
    return values;
}

bool allRows(const QString &rowList)
{
    return rowList.isEmpty() || rowList == "*" || rowList == "**";
}

// The rows of a list of "a..b" runs and single rows joined by '+'; false when a row is not a
// number or lies outside first..last.
bool rowList(const QString &text, int first, int last, std::vector<int> *rows)
{
    // Empty text yields no items, so the function returns true with no rows added. Duplicates are
    // kept: "1+1" adds row 1 twice.
    for (const QString &item : text.split('+', Qt::SkipEmptyParts)) {
        const QStringList range = item.split("..");
        bool fromOk = false, toOk = false;
        const int from = range.at(0).toInt(&fromOk);
        const int to = range.size() > 1 ? range.at(1).toInt(&toOk) : from;
        // On false, rows may already hold the rows of earlier items; callers only report an error
        // in that case. For example, "1..3+7" with bounds 1..64 yields 1, 2, 3, 7, while "3..1" or
        // "0" fails.
        if (!fromOk || (range.size() > 1 && !toOk) || range.size() > 2 || from < first || to > last || to < from)
            return false;
        for (int r = from; r <= to; ++r)
            rows->push_back(r);
    }
    return true;
}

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
    // The addresses follow from the numbers through addressText: 2 gives "A1", 11 gives "B" and 23
    // gives "C2".
    SimStation &a1 = add(makeStation(2, "ZENTRALE", "R7222", "3.12", "A1>"));
    a1.help["KANAL"] = {"Kanal## **: Kanalnamen lesen", "Kanal n=Name: Kanalnamen setzen"};

    SimStation &b = add(makeStation(11, "HALLE2", "R7221", "2.40", "B11>"));
    b.user = 2;
    b.rights = 3;

    add(makeStation(23, "LAGER", "ZOL-T", "1.05", "C2>"));
    // The handlers are registered after the stations are added, because addCommand only fills the
    // command map.
    addBuiltIns();
}

SimStation &StationModel::attached()
{
    // m_attached must name a station in m_stations, because find returns nullptr otherwise.
    return *find(m_attached);
}

SimStation *StationModel::find(int number)
{
    // This is a linear search, and the first station with the number wins.
    for (auto &s : m_stations)
        if (s.number == number)
            return &s;
    return nullptr;
}

SimStation &StationModel::add(SimStation station)
{
    for (const SimParamGroup &g : m_groups)
        if (hasModel(g, station.model))
            station.params.try_emplace(g.keyword.toUpper(), startValues(g));
    // A station with a number already in use is replaced as a whole, so the old station's params,
    // programmes and login are lost.
    if (SimStation *old = find(station.number)) {
        *old = std::move(station);
        return *old;
    }
    m_stations.push_back(std::move(station));
    return m_stations.back();
}

void StationModel::addGroup(const SimParamGroup &group)
{
    m_groups.push_back(group);
    // Unlike add, this overwrites the current rows of every matching station with the group's
    // start values.
    for (SimStation &s : m_stations)
        if (hasModel(group, s.model))
            s.params[group.keyword.toUpper()] = startValues(group);
}

const SimParamGroup *StationModel::group(const QString &keyword, const QString &model) const
{
    // The search runs backwards, so the last matching group wins. keyword must already be
    // upper-case, because only the group's side is converted.
    for (auto g = m_groups.rbegin(); g != m_groups.rend(); ++g)
        if (g->keyword.toUpper() == keyword && hasModel(*g, model))
            return &*g;
    return nullptr;
}

void StationModel::addCommand(const QString &keyword, Handler handler)
{
    // A later registration under the same keyword replaces the earlier one.
    m_commands[keyword.toUpper()] = std::move(handler);
}

QString StationModel::addressText(int number)
{
    // The number minus 1 splits into a letter for the tens and a digit for the units, and a zero
    // digit is left out. For example, 11 gives "B", 23 gives "C2" and 1 gives "A".
    const int letter = (number - 1) / 10;
    const int digit = (number - 1) % 10;
    return QString(QChar('A' + letter)) + (digit ? QString::number(digit) : QString());
}

int StationModel::addressNumber(const QString &text, int *length)
{
    // The address needs an upper-case letter, an optional digit 1..9 and then ": ". When there is
    // no match, *length is left untouched, so callers start it at 0.
    static const QRegularExpression re("^([A-Z])([1-9]?): ");
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0;
    *length = int(m.capturedLength());
    // This is the inverse of addressText, with the length covering ": " too. For example, "C2: "
    // gives 2*10 + 1 + 2 = 23.
    const int number = (m.captured(1).at(0).unicode() - 'A') * 10 + 1
        + (m.captured(2).isEmpty() ? 0 : m.captured(2).toInt());
    // "Z9: " would give 260, which falls outside the bus's 1..255, so it counts as no address.
    return number <= 255 ? number : 0;
}

QStringList StationModel::answer(const QString &line)
{
    // A terminal sends its caret line with the station's prompt in front; the station reads past it.
    const QString &prompt = attached().prompt;
    const QString request = !prompt.isEmpty() && line.startsWith(prompt) ? line.mid(prompt.size()) : line;
    // The stack and the skip flag hold for one line only, so words such as "du" and "if" work on
    // values pushed earlier on the same line.
    m_stack.clear();
    m_skip = false;
    const qsizetype programme = request.indexOf("='");
    // A line ending in a quote that holds no "='" is acknowledged without running anything.
    if (programme < 0 && request.trimmed().endsWith('\''))
        return {"OK"};
    // Only the part before "='" is split on commas, so a stored programme may contain commas.
    QStringList commands = (programme < 0 ? request : request.left(programme)).split(',');
    // For example, "x,H5='a,b" yields the commands "x" and "H5='a,b".
    if (programme >= 0)
        commands.last() += request.mid(programme);
    QStringList lines;
    bool all = false;
    QString address;   // an address holds for the commands after it, up to the next or "aa:"
    for (const QString &part : commands) {
        QString command = part.trimmed();
        int length = 0;
        // A command that starts with an address makes it the default for the commands after it.
        if (addressNumber(command, &length) != 0)
            address = command.left(length);
        else if (command.startsWith("aa:", Qt::CaseInsensitive))
            address.clear();
        else if (!command.isEmpty())
            command.prepend(address);
        // The call is made again so that length also covers an address that was just prepended.
        addressNumber(command, &length);
        // After "All", every later command on the line goes to every station.
        if (command.mid(length).compare("All", Qt::CaseInsensitive) == 0)
            all = true;
        else if (!command.isEmpty())
            lines += all ? answerAll(command) : answerOne(command);
        // A command that sets m_skip ends the line, so the commands after it are not run.
        if (m_skip)
            break;
    }
    return lines;
}

QStringList StationModel::answerAll(const QString &command)
{
    int length = 0;
    addressNumber(command, &length);
    std::vector<int> numbers;
    // The numbers are collected before any command runs. Every station executes the command, so
    // writes reach all of them.
    for (const SimStation &s : m_stations)
        numbers.push_back(s.number);
    QStringList lines;
    for (const int number : numbers) {
        const QStringList answered = answerOne(addressText(number) + ": " + command.mid(length));
        // Only the attached station's answer is returned; if the attached station is not on the
        // bus, the result is empty.
        if (number == m_attached)
            lines = answered;
    }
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
    // Without an address, the command goes to the attached station.
    SimStation *station = find(number ? number : m_attached);
    if (!station)
        return {"<<STATION " + command.left(length).trimmed() + " NOT ON U-LAN>>"};

    // "H5='text" stores a programme; the keyword would be "H5".
    static const QRegularExpression programme("^H\\s*(\\d{1,3})\\s*=(.*)$",
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto m = programme.match(text); m.hasMatch()) {
        // The stored text starts after '=', so "H5='abc" stores "'abc", which "h!5" later returns
        // as "H5='abc".
        station->programmes[m.captured(1).toInt()] = m.captured(2);
        return {"OK"};
    }
    static const QRegularExpression pProgramme("^P\\s*(\\d{1,3})\\s*=(.*)$",
                                               QRegularExpression::CaseInsensitiveOption);
    if (const auto m = pProgramme.match(text); m.hasMatch()) {
        station->pProgrammes[m.captured(1).toInt()] = m.captured(2);
        return {"OK"};
    }
    // "h5!" reads programme 5 as "h!5" does.
    static const QRegularExpression numberFirst("^H\\s*(\\d{1,3})\\s*!$",
                                                QRegularExpression::CaseInsensitiveOption);
    // After the rewrite, the keyword is "H" and the arguments are "!5".
    if (const auto m = numberFirst.match(text); m.hasMatch())
        text = "h!" + m.captured(1);
    const QString keyword = keywordOf(text);
    const QString args = text.mid(keyword.size());
    // A locked keyword is refused before the command map is searched, so a lock also blocks
    // built-in commands.
    if (station->locked.count(keyword) != 0)
        return {"KEIN ZUGRIFF"};
    // Registered commands take precedence over parameter rows of the same keyword, such as "rel"
    // and "Format".
    const auto it = m_commands.find(keyword);
    if (it != m_commands.end())
        return it->second(*this, *station, args);
    if (station->params.count(keyword) == 0)
        return {"<<UNKNOWN COMMAND " + keyword + ">>"};
    return answerParameter(*station, keyword, args);
}

// "Name## **" and "Name#" read all rows joined by ';', "Name 3#" or "Name## 1..2" some;
// "Name rows=value" writes ("_" empties), rows left out meaning all. A write past the last row
// adds rows.
QStringList StationModel::answerParameter(SimStation &station, const QString &keyword, const QString &args)
{
    constexpr int MaxRows = 255;
    // at() is used because every caller has already checked that the keyword exists in params.
    std::vector<QString> &values = station.params.at(keyword);
    const SimParamGroup *g = group(keyword, station.model);
    // When the model has no group, rows are numbered from 1.
    const int first = g ? g->firstRow : 1;
    // "Name#-" puts the first row on the stack, "Name 3#-" row 3.
    static const QRegularExpression push("^\\s*(\\d*)\\s*#-\\s*$");
    if (const auto m = push.match(args); m.hasMatch()) {
        // An empty row number converts to 0 and is raised to the first row. With first = 1, "3#-"
        // takes index 2.
        const size_t row = size_t(std::max(m.captured(1).toInt(), first) - first);
        // A row past the stored rows pushes "0" rather than failing.
        stack().push_back(row < values.size() ? values.at(row) : QString("0"));
        return {};
    }
    const qsizetype eq = args.indexOf('=');
    // When there is no '=', left(-1) returns the whole argument text. With '#' removed, "Name#"
    // leaves an empty row text, which means all rows.
    const QString rowText = QString(args.left(eq)).remove('#').split(' ', Qt::SkipEmptyParts).value(0);
    const bool write = eq >= 0;
    if (write && g && g->readOnly)
        return {"<<READ ONLY " + keyword + ">>"};
    // When there are no rows, last is first - 1: a read then answers one empty line, and a write
    // to all rows writes nothing and still answers "OK".
    const int last = first + int(values.size()) - 1;
    std::vector<int> rows;
    if (allRows(rowText)) {
        for (int r = first; r <= last; ++r)
            rows.push_back(r);
    } else if (!rowList(rowText, first, write ? first + MaxRows - 1 : last, &rows)) {
        return {"<<RANGE ERROR>>"};
    }
    if (!write) {
        QStringList read;
        for (int r : rows)
            read += values.at(size_t(r - first));
        return {read.join(';')};
    }
    const QString value = args.mid(eq + 1).trimmed();
    for (int r : rows) {
        // Writing row 6 of 4 rows adds rows 5 and 6, and row 5 stays empty.
        if (size_t(r - first) >= values.size())
            values.resize(size_t(r - first + 1));
        values.at(size_t(r - first)) = value == "_" ? QString() : value;
    }
    return {"OK"};
}

void StationModel::addBuiltIns()
{
    addCommand("whoami", [](StationModel &, SimStation &s, const QString &) {
        // Station 11, with user 2 and rights 3, answers "B: 2,3 [HALLE2]".
        return QStringList{QString("%1: %2,%3 [%4]").arg(addressText(s.number)).arg(s.user)
                               .arg(s.rights).arg(s.name)};
    });
    // The model word first, the station's name as the second ';' field, as a directory line has it.
    addCommand("ver", [](StationModel &, SimStation &s, const QString &) {
        return QStringList{QString("%1 V%2;%3").arg(s.model, s.version, s.name)};
    });
    // "dirn_" is the station's own directory line, "dirn" one line per station on the bus.
    addCommand("dirn", [](StationModel &m, SimStation &own, const QString &args) {
        QStringList lines;
        // "_" as the first argument keeps only the addressed station's own line, for example
        // "B;HALLE2;R7221 ;V2.40".
        for (const auto &s : m.stations())
            if (!args.startsWith('_') || s.number == own.number)
                lines << QString("%1;%2;%3 ;V%4").arg(addressText(s.number), s.name, s.model, s.version);
        return lines;
    });
    // "Format=1..3+7" formats those channels ("0": none); "Format##" lists them.
    addCommand("Format", [](StationModel &, SimStation &s, const QString &args) {
        const auto it = s.params.find("FORMAT");
        if (it == s.params.end())
            return QStringList{"<<UNKNOWN COMMAND FORMAT>>"};
        const qsizetype eq = args.indexOf('=');
        if (eq < 0)
            return QStringList{QStringList(it->second.begin(), it->second.end()).join(';')};
        const QString list = args.mid(eq + 1).trimmed();
        std::vector<int> channels;
        // "0" and an empty list both clear the formatted channels. Because the list is checked
        // before the clear, an invalid list keeps the old channels.
        if (list != "0" && !rowList(list, 1, 64, &channels))
            return QStringList{"<<RANGE ERROR>>"};
        it->second.clear();
        for (int c : channels)
            it->second.push_back(QString::number(c));
        return QStringList{"OK"};
    });
    // The topology: "dirs" gives the link line ('*' the station itself, L/R the port, '+' a
    // link that leads on) and the station line; "ver&" and "station&" add nothing to it.
    addCommand("dirs", [](StationModel &m, SimStation &s, const QString &) {
        QString links = s.links;
        // Without stored links, the neighbours in bus order are the links. Station 11 among 2, 11
        // and 23 gets "A1: L+;C2: R+".
        if (links.isEmpty()) {
            const auto &all = m.stations();
            for (size_t i = 0; i < all.size(); ++i) {
                if (all[i].number != s.number)
                    continue;
                QStringList items;
                if (i > 0)
                    items << addressText(all[i - 1].number) + ": L+";
                if (i + 1 < all.size())
                    items << addressText(all[i + 1].number) + ": R+";
                links = items.join(';');
            }
        }
        // The station line carries the version without a 'V', unlike "ver" and "dirn".
        return QStringList{addressText(s.number) + ": *" + (links.isEmpty() ? "" : ";" + links),
                           QString("%1;%2;%3;x;%4").arg(addressText(s.number), s.model, s.version, s.name)};
    });
    addCommand("ver&", [](StationModel &, SimStation &, const QString &) { return QStringList(); });
    addCommand("station&", [](StationModel &, SimStation &, const QString &) { return QStringList(); });
    addCommand("Bus", [](StationModel &, SimStation &s, const QString &) {
        return QStringList{"U-LAN " + addressText(s.number) + ": 0 ERR", "RETRY 0"};
    });
    addCommand("Status", [](StationModel &, SimStation &, const QString &) { return QStringList(); });
    addCommand("Zeit~", [](StationModel &, SimStation &, const QString &) {
        return QStringList{"12:00:00"};
    });
    addOptimisationCommands();
    addArchiveCommands();
    addLoginCommands();
    // "Datum~//" reads the clock, "Datum~//=dd.mm.yy hh:mm:ss" sets it.
    addCommand("Datum~//", [](StationModel &, SimStation &s, const QString &args) {
        const QDateTime now = QDateTime::currentDateTime();
        const qsizetype eq = args.indexOf('=');
        // Reading gives the host's clock shifted by this station's own offset.
        if (eq < 0)
            return QStringList{now.addSecs(s.clockOffset).toString("dd.MM.yy hh:mm:ss")};
        static const QRegularExpression form("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)$");
        const auto m = form.match(args.mid(eq + 1).trimmed());
        // The two-digit year is taken as 20yy. A failed match captures empty texts, which make an
        // invalid date, and the check below also tests hasMatch.
        const QDate day(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!m.hasMatch() || !day.isValid() || !time.isValid())
            return QStringList{"<<DATUM FALSCH>>"};
        // Only the difference from the host clock is kept, so the station's clock runs on from the
        // set time. For example, a time one hour ahead stores 3600.
        s.clockOffset = now.secsTo(QDateTime(day, time));
        return QStringList{"OK"};
    });
    // "h!5" reads programme 5.
    addCommand("H", [](StationModel &, SimStation &s, const QString &args) {
        // Missing or non-numeric text reads programme 0.
        const int number = QString(args).remove('!').trimmed().toInt();
        const auto it = s.programmes.find(number);
        return QStringList{QString("H%1=%2").arg(number).arg(it == s.programmes.end() ? "''" : it->second)};
    });
    const auto programmeList = [](const std::map<int, QString> &programmes, char letter, int last) {
        // The list runs from 0 up to the given last number or the highest stored number, whichever
        // is larger. Unset numbers show as ''.
        if (!programmes.empty())
            last = std::max(last, programmes.rbegin()->first);
        QStringList lines;
        for (int number = 0; number <= last; ++number) {
            const auto it = programmes.find(number);
            lines << QString("%1 %2=%3").arg(letter).arg(number).arg(it == programmes.end() ? "''" : it->second);
        }
        return lines;
    };
    addCommand("plist", [programmeList](StationModel &, SimStation &s, const QString &) {
        return programmeList(s.pProgrammes, 'P', 18);
    });
    addCommand("hlist", [programmeList](StationModel &, SimStation &s, const QString &) {
        return programmeList(s.programmes, 'H', 17);
    });
    addPanelCommands();
    addCommand("?", [](StationModel &, SimStation &s, const QString &args) {
        const auto it = s.help.find(args.trimmed().toUpper());
        return it == s.help.end() ? QStringList{"<<NO HELP FOR " + args.trimmed() + ">>"}
                                  : it->second;
    });
}

// A user's password and rights; the station keeps who is logged in.
void StationModel::addLoginCommands()
{
    // "login  3 1234": user 3 with his password.
    addCommand("login", [](StationModel &, SimStation &s, const QString &args) {
        const QStringList words = args.split(' ', Qt::SkipEmptyParts);
        const int n = words.value(0).toInt();
        // Users 1..5 sit at indices 0..4. A user with an empty password cannot log in.
        if (words.size() != 2 || n < 1 || n > 5 || s.users.at(size_t(n - 1)).password.isEmpty()
            || s.users.at(size_t(n - 1)).password != words.at(1))
            return QStringList{"<<LOGIN FALSCH>>"};
        s.user = n;
        s.rights = s.users.at(size_t(n - 1)).rights;
        return QStringList{"OK"};
    });
    addCommand("logout", [](StationModel &, SimStation &s, const QString &) {
        s.user = 0;
        s.rights = 0;
        return QStringList{"OK"};
    });
    // "passwort 3 1234=5678 5678 4 10" sets user 3's password (the options only by the Master),
    // "passwort* 3 1234= 4 10" only the options. The current password is the logged-in user's,
    // without a login the Master's; others than the Master change only their own.
    addCommand("passwort", [](StationModel &, SimStation &s, const QString &args) {
        const bool optionsOnly = args.startsWith('*');
        const QString rest = args.mid(optionsOnly ? 1 : 0);
        const qsizetype eq = rest.indexOf('=');
        const QStringList who = rest.left(eq).split(' ', Qt::SkipEmptyParts);
        QStringList values = rest.mid(eq + 1).split(' ', Qt::SkipEmptyParts);
        const int n = who.value(0).toInt();
        // Without a login, the current password checked is the Master's (user 1).
        const int self = s.user != 0 ? s.user : 1;
        // This refuses a missing '=', a wrong current password, any user other than 1 without a
        // login, another user's password for anyone but the Master, and options from anyone but a
        // logged-in Master.
        if (eq < 0 || who.size() != 2 || n < 1 || n > 5 || who.at(1) != s.users.at(size_t(self - 1)).password
            || (s.user == 0 && n != 1) || (self != 1 && n != self) || (optionsOnly && s.user != 1))
            return QStringList{"<<PASSWORT FALSCH>>"};
        SimUser &user = s.users.at(size_t(n - 1));
        if (!optionsOnly) {
            // The new password must be given twice; the words after it are the options.
            if (values.size() < 2 || values.at(0) != values.at(1))
                return QStringList{"<<PASSWORT FALSCH>>"};
            user.password = values.at(0);
            values = values.mid(2);
        }
        // Options apply only with user 1 logged in. Without a login, the Master's password changes
        // but any options are ignored.
        if (s.user == 1 && !values.isEmpty()) {
            user.rights = std::clamp(values.at(0).toInt(), 0, 5);
            // Rights are clamped to 0..5, and a missing timeout becomes 0. For example, "passwort
            // 3 1234=5678 5678 4 10" gives user 3 password 5678, rights 4 and timeout 10.
            user.timeout = values.size() > 1 ? values.at(1).toInt() : 0;
            if (n == s.user)
                s.rights = user.rights;
        }
        return QStringList{"OK"};
    });
}

// The front panel: "dd#" gives the display (the station's name and the last key, the cursor
// after it) and the LED line, "tt x" presses key x, "rel n =0/1" and "statrel*=0/1" switch the
// relays' LEDs. VYB-T stations answer one line, their LEDs and indicator cells.
void StationModel::addPanelCommands()
{
    // The LED line is created on first use from the model, and a reference is returned so that
    // switching writes into the station.
    auto leds = [](SimStation &s) -> QString & {
        if (s.panelLeds.isEmpty()) {
            if (s.model == "VYB-T")
                s.panelLeds = "*--*--*-*---*-----";
            else if (s.model == "ZOL-T")
                s.panelLeds = "*-*-------";
            else if (QStringList{"R7222", "R7223", "R7224", "R7225"}.contains(s.model))
                s.panelLeds = "*--*";
            else
                s.panelLeds = "*--*--*-";
        }
        return s.panelLeds;
    };
    addCommand("dd", [leds](StationModel &, SimStation &s, const QString &) {
        if (s.model == "VYB-T")
            return QStringList{leds(s)};
        return QStringList{s.name, "Taste " + s.panelKey + "&", leds(s)};
    });
    addCommand("tt", [](StationModel &, SimStation &s, const QString &args) {
        s.panelKey = args.trimmed();
        return QStringList();
    });
    addCommand("RGLEDFU", [](StationModel &, SimStation &, const QString &) {
        return QStringList{"1:Netz;2:Alarm;3:Stufe1;4:Stufe2;5:Stufe3;6:Stufe4"};
    });
    auto set = [leds](SimStation &s, int n, const QString &value) {
        QString &line = leds(s);
        // n is 1-based, and '*' means on.
        if (n < 1 || n > line.size() || (value != "0" && value != "1"))
            return QStringList{"<<RANGE ERROR>>"};
        line[n - 1] = value == "1" ? '*' : '-';
        return QStringList();
    };
    // "rel 2 =0" (a blank before '=') switches; everything else is the relay names' group "rel".
    addCommand("rel", [set](StationModel &m, SimStation &s, const QString &args) {
        // A blank is required before '=', so "rel 2=0" is a row write to REL rather than a switch.
        static const QRegularExpression relay("^\\s*([1-4])\\s+=\\s*([01])\\s*$");
        const QRegularExpressionMatch match = relay.match(args);
        if (!match.hasMatch())
            return s.params.count("REL") != 0 ? m.answerParameter(s, "REL", args)
                                              : QStringList{"<<UNKNOWN COMMAND REL>>"};
        // Relay n is LED n + 2. On the four-LED line of the R7222..R7225, relays 3 and 4 fall past
        // the end and give a range error.
        return set(s, match.captured(1).toInt() + 2, match.captured(2));
    });
    addCommand("statrel", [set, leds](StationModel &, SimStation &s, const QString &args) {
        const qsizetype eq = args.indexOf('=');
        if (eq < 0)
            return QStringList{"<<RANGE ERROR>>"};
        // On four-LED lines the relay LED is the first one; on the other models it is the seventh.
        return set(s, leds(s).size() == 4 ? 1 : 7, args.mid(eq + 1).trimmed());
    });
}

void StationModel::addOptimisationCommands()
{
    // The words a0..a19 push register n, or "0" when it is unset.
    for (int n = 0; n < 20; ++n) {
        addCommand(QString("a%1").arg(n), [n](StationModel &m, SimStation &s, const QString &) {
            const auto it = s.registers.find(n);
            m.stack() += it == s.registers.end() ? QString("0") : it->second;
            return QStringList();
        });
    }
    addCommand("sync/", [](StationModel &m, SimStation &s, const QString &) {
        // The second is pushed before it advances, so the stack gets the value the energy below
        // uses.
        m.stack() += QString::number(s.periodSecond);
        const auto itv = s.params.find("ITV");
        // The interval comes from the first row of ITV; without it, 900 seconds is used.
        const int interval = itv != s.params.end() && !itv->second.empty() ? itv->second.at(0).toInt() : 900;
        auto energy = s.params.find("EINT");
        if (energy != s.params.end() && !energy->second.empty()) {
            const double power = s.registers.count(0) != 0 ? s.registers.at(0).toDouble() : 0;
            // For example, register 0 holding "1200" at second 600 gives 1200 * 600 / 3600 =
            // "200.0".
            energy->second.at(0) = QString::number(power * s.periodSecond / 3600, 'f', 1);
        }
        // The period advances in steps of 3 and wraps at the interval: 898 + 3 in 900 gives 1. An
        // interval of 0 or less holds it at 0.
        s.periodSecond = interval > 0 ? (s.periodSecond + 3) % interval : 0;
        return QStringList();
    });
    // "!" prints the top of the stack; between the general parameters' queries it gives no line.
    // ! "%!;%!" prints one value for each "%!", the top first; "dr" drops the top.
    addCommand("!", [](StationModel &m, SimStation &, const QString &args) {
        const QString format = args.trimmed();
        // Without a quoted format, the top of the stack is popped; an empty stack gives no line.
        if (!format.startsWith('"'))
            return m.stack().isEmpty() ? QStringList() : QStringList{m.stack().takeLast()};
        QString line = QString(format).remove('"');
        // The marks are filled from left to right with popped values. With "5" below "7", "%!;%!"
        // prints "7;5". Values popped before an empty stack is hit are lost.
        while (line.contains("%!")) {
            if (m.stack().isEmpty())
                return QStringList{"<<STACK EMPTY>>"};
            line.replace(line.indexOf("%!"), 2, m.stack().takeLast());
        }
        return QStringList{line};
    });
    addCommand("dr", [](StationModel &m, SimStation &, const QString &) {
        // Dropping from an empty stack is ignored.
        if (!m.stack().isEmpty())
            m.stack().removeLast();
        return QStringList();
    });
}
