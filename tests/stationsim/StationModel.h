#pragma once
// The stations a simulated bus holds, and how they answer the station command language.
// Parameters come from the table of parameter groups; other commands are looked up by keyword
// in a table of handlers, to which window tests add their own with addCommand.
//
// A window adds its parameters as entries of the table in SimParamGroups.cpp, one per group
// (and per model where the rows differ), under a comment naming the window, for example
//     {.keyword = "RelaisName", .rows = 6, .values = {"Heizung"}, .pattern = "Relais %1",
//      .models = "R7222 R7223 R7224 R7225"},
// (fields in the order of SimParamGroup). Every station of those models then answers
// "RelaisName## **" and "RelaisName#" (all rows joined by ';'), "RelaisName 3#" and
// "RelaisName## 1..2+4" (some rows), and takes "RelaisName 1..2+4=Aus", "RelaisName **=Aus"
// and "RelaisName=Aus" ("_" empties the rows; a write past the last row adds rows); a group
// with .readOnly = true answers writes with "<<READ ONLY ...>>". A test changes one station's
// values through SimStation::params. A keyword is matched whole: letters, digits and '~', '@',
// '/', '&', '>' ("egest1", "rel@", "Datum~//"); any other character is a keyword of its own
// ("?", "!").

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <deque>
#include <map>
#include <set>
#include <vector>

// One parameter group of the stations: what a new station of its models holds.
struct SimParamGroup
{
    QString keyword;          // as the windows send it, any case: "Kanal", "rel@", "Datum~//"
    int rows = 0;             // rows a station starts with; 0: as many as values
    QStringList values;       // the first rows' values
    QString pattern;          // the further rows' values, "%1" standing for the row number
    bool readOnly = false;    // writes are refused
    QString models;           // model words of the stations that have it; empty: every model
    int firstRow = 1;         // number of the first row (some groups count from 0)
};

// A user of a station: user 1 is the Master. An empty password cannot log in.
struct SimUser
{
    QString password;
    int rights = 0;                      // rights digit 0..5
    int timeout = 10;                    // login timeout in minutes
};

// The table of groups every StationModel starts from.
const std::vector<SimParamGroup> &SimParamGroups();

struct SimStation
{
    int number = 0;                      // 1..255 (A is 1, A1 is 2, B is 11)
    QString name;                        // directory name, at most 8 characters
    QString model;                       // a model word such as "R7222"
    QString version;
    QString prompt;                      // 3 or 4 characters ending in '>'
    int user = 1;                        // logged-in user number (0: nobody)
    int rights = 5;                      // rights digit of "whoami" (5: all rights)
    // "login  n pw", "logout", "passwort n pw=new new [r [t]]", "passwort* n pw= r [t]".
    std::array<SimUser, 5> users{SimUser{"1234", 5}};
    // "Datum~//" reads and "Datum~//=dd.mm.yy hh:mm:ss" sets the clock, which runs this many
    // seconds ahead of the simulator's.
    qint64 clockOffset = 0;
    // Background programmes: "H5='text" stores, "h!5" and "h5!" read "H5='text".
    std::map<int, QString> programmes;
    // Optimisation programmes: "P 16='text" stores; "plist" lists "P 0=..", "hlist" the H
    // programmes "H 0=..", one line per number. A line of tokens ending in an apostrophe
    // without "='" runs at once and is not kept.
    std::map<int, QString> pProgrammes;
    std::map<QString, std::vector<QString>> params;   // upper-case keyword -> rows from the first
    std::map<QString, QStringList> help;              // upper-case topic -> text lines
    std::set<QString> locked;            // upper-case keywords the user lacks the right for
    QString panelKey;                    // the front panel's last key ("tt 3" gives "3")
    QString panelLeds;                   // its LED characters ('*' on); empty: the model's start
    QString links;                       // "dirs" link items ("A: L+;C: R+"); empty: a chain in bus order
    // The load optimisation: "a0".."a19" push a register, "sync/" pushes the second of the
    // measuring period and moves it 3 s on (wrapping at "itv"), "!" prints the top of the stack
    // (! "%!;%!" one value for each "%!", "dr" drops one, "Name#-" pushes a parameter's row);
    // channel 1's period energy ("eint") follows the second at the power of a0.
    std::map<int, QString> registers{{0, "2400"}, {19, "750"}};   // others "0"
    int periodSecond = 0;
    // The archives (SimArchive.cpp): the interval archive's newest entry (invalid: the present
    // time on the interval), its interval in seconds and its number of entries; the values are
    // computed from station, channel and time.
    QDateTime archiveNewest;
    int archiveInterval = 900;
    int archiveEntries = 3000;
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
    // A station also gets the groups of its model that it does not hold yet.
    SimStation &add(SimStation station);
    // A group beyond the table's, given to the stations of its models at once.
    void addGroup(const SimParamGroup &group);
    std::deque<SimStation> &stations() { return m_stations; }

    // Keyword matched whole, without regard to case; "x" also takes "x_", "x." and "x#". A
    // handler answers before a parameter of the same keyword.
    void addCommand(const QString &keyword, Handler handler);

    // Answers one request line: comma-joined commands, each with an optional station address,
    // which holds for the commands after it too (up to the next address or "aa:").
    // A programme text ("='...") holds commas and runs to the end of the line; after "All" the
    // further commands go to every station (the attached station's lines are the reply).
    QStringList answer(const QString &line);

    // The stack of one request line ("a0", "index", "du", "-", "if", "!" ...), shared by its
    // commands whatever station they address; "if" on 0 skips the rest of the line.
    QStringList &stack() { return m_stack; }
    void skipRest() { m_skip = true; }

    static QString addressText(int number);   // "A1" for 2, "B" for 11
    static int addressNumber(const QString &text, int *length);   // 0 when not an address

private:
    QStringList answerOne(const QString &command);
    QStringList answerAll(const QString &command);
    QStringList answerParameter(SimStation &station, const QString &keyword, const QString &args);
    const SimParamGroup *group(const QString &keyword, const QString &model) const;
    void addBuiltIns();
    void addPanelCommands();
    void addLoginCommands();
    void addOptimisationCommands();
    void addArchiveCommands();

    std::vector<SimParamGroup> m_groups = SimParamGroups();
    std::deque<SimStation> m_stations;
    int m_attached = 2;
    std::map<QString, Handler> m_commands;
    QStringList m_stack;
    bool m_skip = false;
};
