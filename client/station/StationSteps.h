#pragma once
// The dialogue of a station window with its station, without widgets: identify the attached and
// the chosen station, walk the window's own step list one command at a time, decide the access
// and hand each reply line to where the window's step table says it goes.

#include "OXAunit.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class ParaTable;

// One entry of a window's step table: the keyword and, for a parameter read into a grid column,
// where its reply goes. The same entry gives the write commands, the help topic and the name in
// the file header of that column.
struct StepBinding
{
    QString Keyword;              // "whoami", "aa:dirn_,", "Kanal## **"
    ParaTable *Grid = nullptr;    // nullptr: the window reads the lines itself (OnLine)
    int Column = 0;
    QChar Separator = QLatin1Char(';');
    bool EmptyIsLine = false;     // an empty reply is one empty line ("Format##")
    bool Writable = true;         // the column's changes become write commands
    bool OwnReading = false;      // the window reads the lines (OnLine); the column still names
                                  // the step's help topic and file header
    QString HelpTopic{};          // the column's help topic when not the keyword's name
};

// Where the identification reply holds its lines (1-based, counting data lines only: messages
// and refusals are not counted). Lines before List that are none of the three go to OnLine;
// from List on, one line per station of the bus.
struct IdentLayout
{
    int Attached = 1;
    int Model = 2;
    int Target = 3;
    int List = 4;
};

// What one reply asks the window to do, in this order.
struct StepReply
{
    bool withoutStep = false;      // nothing was asked: text 153
    bool givenUp = false;          // the server gave the step up ("<<TIMEOUT>>"): a reply timeout
    int gauge = 0;                 // percent of the steps done
    bool selectorCleared = false;  // the "whoami" reply starts a new station list
    QStringList messages;          // "<<" lines of the server or station
    bool modelRead = false;        // the model line of the identification was read
    bool identified = false;       // the identification named the station: select, zero, titles
    bool refused = false;          // "ZUGRIFF" or no read right: steps dropped, grids zeroed
    bool resent = false;           // an unreadable line: the same step goes out again
    bool finished = false;         // the last step is done
    bool writeAllowed = false;     // when finished: ready, else no access
    QString next;                  // the command to send now, empty for none
};

class StationSteps
{
public:
    static constexpr int WhoAmIStep = 0;

    // steps: index = step; "whoami", the identification query at identStep, then the
    // parameter steps.
    StationSteps() = default;
    StationSteps(std::vector<StepBinding> steps, int identStep);
    StationSteps(const QStringList &keywords, int identStep);
    // The window's step table, set once its grids exist.
    void SetTable(std::vector<StepBinding> steps, int identStep);

    const std::vector<StepBinding> &Bindings() const { return m_steps; }
    QString Keyword(int step) const;   // empty outside the table
    int StepCount() const { return int(m_steps.size()); }
    int IdentStep() const { return m_identStep; }
    // The binding of a grid column, nullptr when none.
    const StepBinding *BindingOf(const ParaTable *grid, int column) const;

    IdentLayout Layout;

    // What happens with a "ZUGRIFF" line: the load ends (steps dropped, no access), the line
    // is an ordinary line of the step, or it is passed over.
    enum class Refusal { DropSteps, AsLine, Ignore };
    Refusal RefusalPolicy = Refusal::DropSteps;
    // The identification decides the read access; off for a window that works without rights.
    bool IdentChecksRead = true;
    // A reply with a line that OnLine could not read sends the same step again, this many times.
    int ResendLimit = 0;

    // Hooks of the window.
    std::function<void()> OnModelRead;                 // the model line was read: grid rows
    std::function<void()> OnIdentified;                // access granted: queue the parameter steps
    // Sees the reply's lines (the empty first line removed) before they are read, and may add to
    // them, as a window whose identification reply lacks lines of the usual layout.
    std::function<void(const CommandRecord &, QStringList &lines)> OnBeforeReply;
    // The identification as sent, for a window whose query has its own form (default:
    // StationQuery).
    std::function<QString(const QString &keyword, uint8_t station)> IdentQuery;
    // False: "whoami" asks the attached station (no address) also after a station change.
    bool WhoAmIToTarget = true;
    // A line for a step without grid, or an identification line outside the layout; index is
    // the line's place among the reply's data lines, from 1 (messages and refusals are not
    // counted). False: the line could not be read.
    std::function<bool(const CommandRecord &, int index, const QString &line)> OnLine;
    // Steps the station's model does not have are not queued.
    std::function<bool(int step)> StepFilter;

    TBefeCollection StepList;          // the head is the command in flight
    int StepTotal = 0;
    int RemainingBias = 0;             // the window's R is StepList's count plus this
    uint8_t UserNumber = 0;
    uint8_t AccessLevel = 5;           // no rights until a "whoami" reply grants them
    uint8_t AttachedStation = 0;
    uint8_t ShownStation = 0;
    uint8_t TargetStation = 0;
    bool LocalStation = false;
    int ModelIndex = 0;
    int ModelClass = 0;
    QString StationName;
    QString TargetLine;                // the identification's line of the target station
    bool TimedOut = false;
    QStringList Stations;              // the station selector's list

    // One record per step of a range that passes the step filter (identification steps always).
    void QueueQueries(int first, int last);
    // The parameter steps after the identification.
    void QueueParameterQueries() { QueueQueries(m_identStep + 1, StepCount() - 1); }
    // A step with its own text, station (0: the target) and quantity, as the topology polls.
    void QueueStep(int step, const QString &text, uint8_t station = 0, int quantity = 0);
    // Each command as a command of the step, then the read-back of the step.
    void QueueCommands(const QStringList &commands, int step);
    // The write commands of every writable grid column of the steps first .. last, each
    // column's followed by its read-back; a column without commands queues nothing. Returns
    // the number of write commands queued.
    int QueueGridWrites(bool allValues, int first = 0, int last = std::numeric_limits<int>::max());

    // The head as it goes to the station: the identification in query form, every other step
    // with its station's address. Empty when nothing is queued.
    QString HeadCommand() const;
    // The head is sent again: StepTotal restarts.
    QString StartSending();

    StepReply HandleReply(QStringList lines);

    // The station selector changed to station; listCount entries in the list.
    enum class Change { None, Requeued, Ask };
    Change StationChange(uint8_t station, int listCount);
    // The operator let the change go on (after Ask).
    void ChangeTarget(uint8_t station);

    // The reply timed out: true the first time until the next "whoami" reply.
    bool Timeout(const QString &placeholderName);

    bool WriteAllowed() const;
    bool WriteAllowedTo(uint8_t station) const;

    // The identification steps (queued at creation and after a station change).
    void QueueIdentification() { QueueQueries(0, m_identStep); }

private:
    int Gauge() const;
    void HandleWhoAmI(const QString &line);
    bool HandleIdentLine(const CommandRecord &head, int index, const QString &line, StepReply &reply);
    bool HandleLine(const CommandRecord &head, int index, const QString &line);
    void Identified();

    std::vector<StepBinding> m_steps;
    int m_identStep = 0;
    int m_resends = 0;
};
