#pragma once
// The stations a simulated bus holds, and how they answer the station command language.
// Commands are looked up by keyword in a table; window tests add their own with addCommand.

#include <QString>
#include <QStringList>
#include <functional>
#include <deque>
#include <map>
#include <set>
#include <vector>

struct SimStation
{
    int number = 0;                      // 1..255 (A is 1, A1 is 2, B is 11)
    QString name;                        // directory name, at most 8 characters
    QString model;                       // a model word such as "R7222"
    QString version;
    QString prompt;                      // 3 or 4 characters ending in '>'
    int user = 1;                        // logged-in user number
    int rights = 5;                      // rights digit of "whoami" (5: all rights)
    std::map<QString, std::vector<QString>> params;   // upper-case keyword -> rows 1..n
    std::map<QString, QStringList> help;              // upper-case topic -> text lines
    std::set<QString> locked;            // upper-case keywords the user lacks the right for
};

class StationModel
{
public:
    // A handler gets the station addressed and the text after the keyword; it returns the
    // reply lines.
    using Handler = std::function<QStringList(StationModel &, SimStation &, const QString &args)>;

    StationModel();                      // three stations: A1 (attached), B and C2

    SimStation &attached();
    SimStation *find(int number);
    SimStation &add(SimStation station);
    std::deque<SimStation> &stations() { return m_stations; }

    // Keyword matched without regard to case; a keyword "x" also takes "x_", "x." and "x#".
    void addCommand(const QString &keyword, Handler handler);

    // Answers one request line: comma-joined commands, each with an optional station address.
    QStringList answer(const QString &line);

    static QString addressText(int number);   // "A1" for 2, "B" for 11
    static int addressNumber(const QString &text, int *length);   // 0 when not an address

private:
    QStringList answerOne(const QString &command);
    void addBuiltIns();

    std::deque<SimStation> m_stations;
    int m_attached = 2;
    std::map<QString, Handler> m_commands;
};
