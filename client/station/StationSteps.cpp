/*
 * Drives a station window's dialogue from its step table: the queueing functions append
 * CommandRecords to StepList, HeadCommand formats the head for sending, and HandleReply consumes
 * the reply to that head and returns the next command. The "whoami" and identification replies
 * fill AccessLevel, UserNumber, AttachedStation, TargetStation, the model and the station list,
 * and these values then decide read and write access. The head stays in StepList until its reply
 * is handled, so a station change or timeout keeps the command in flight. Gauge turns the
 * remaining count against StepTotal into a percent.
 */
#include "StationSteps.h"

#include "ParaTable.h"
#include "StationCommands.h"
#include "StationIdent.h"

#include <algorithm>
#include <cmath>

namespace {

// Each keyword becomes a binding without a grid, so every step of such a table is read through
// OnLine.
std::vector<StepBinding> KeywordSteps(const QStringList &keywords)
{
    std::vector<StepBinding> steps;
    for (const QString &keyword : keywords)
        steps.push_back(StepBinding{keyword});
    return steps;
}

} // namespace

StationSteps::StationSteps(std::vector<StepBinding> steps, int identStep)
    : m_steps(std::move(steps)), m_identStep(identStep)
{
}

StationSteps::StationSteps(const QStringList &keywords, int identStep)
    : StationSteps(KeywordSteps(keywords), identStep)
{
}

void StationSteps::SetTable(std::vector<StepBinding> steps, int identStep)
{
    m_steps = std::move(steps);
    m_identStep = identStep;
}

QString StationSteps::Keyword(int step) const
{
    return step >= 0 && step < StepCount() ? m_steps.at(size_t(step)).Keyword : QString();
}

const StepBinding *StationSteps::BindingOf(const ParaTable *grid, int column) const
{
    // A null grid never matches, even when asked for by a null grid: steps without a grid share no
    // binding.
    for (const StepBinding &binding : m_steps)
        if (binding.Grid != nullptr && binding.Grid == grid && binding.Column == column)
            return &binding;
    return nullptr;
}

void StationSteps::QueueQueries(int first, int last)
{
    // The range is clipped to the table, so a table that ends at the identification step queues no
    // parameter steps.
    for (int step = std::max(first, 0); step <= last && step < StepCount(); ++step) {
        // Steps up to and including the identification step are never filtered.
        if (step > m_identStep && StepFilter && !StepFilter(step))
            continue;
        CommandRecord record;
        record.Step = step;
        record.Text = Keyword(step);
        StepList.Add(record);
    }
    // StepTotal becomes the whole list's count, records queued earlier included.
    StepTotal = StepList.Count();
}

void StationSteps::QueueStep(int step, const QString &text, uint8_t station, int quantity)
{
    CommandRecord record;
    record.Step = step;
    record.Text = text;
    record.Station = station;
    // A station of 0 is sent to TargetStation (HeadCommand).
    record.Selector = quantity;
    StepList.Add(record);
}

void StationSteps::QueueCommands(const QStringList &commands, int step)
{
    for (const QString &command : commands)
        if (!command.isEmpty())
            QueueStep(step, command);
    // The step's keyword is queued last as the read-back, even when every command was empty.
    QueueStep(step, Keyword(step));
}

int StationSteps::QueueGridWrites(bool allValues, int first, int last)
{
    int writes = 0;
    for (int step = std::max(first, 0); step <= last && step < StepCount(); ++step) {
        const StepBinding &b = m_steps.at(size_t(step));
        if (b.Grid == nullptr || !b.Writable || (StepFilter && !StepFilter(step)))
            continue;
        const QStringList commands = b.Grid->BuildCommands(b.Column, b.Keyword, allValues);
        if (commands.isEmpty())
            continue;
        QueueCommands(commands, step);
        // The read-back records are not counted.
        writes += int(commands.size());
    }
    return writes;
}

QString StationSteps::HeadCommand() const
{
    if (StepList.isEmpty())
        return QString();
    const CommandRecord &head = StepList.at(0);
    // With WhoAmIToTarget false, "whoami" goes out as its bare keyword, without an address.
    if (head.Step == WhoAmIStep && !WhoAmIToTarget)
        return head.Text;
    if (head.Step == m_identStep)
        return IdentQuery ? IdentQuery(head.Text, TargetStation) : StationQuery(head.Text, TargetStation);
    return StationCommand(head.Text, head.Station != 0 ? head.Station : TargetStation);
}

QString StationSteps::StartSending()
{
    // The gauge restarts at 0 for the commands now queued.
    StepTotal = StepList.Count();
    return HeadCommand();
}

int StationSteps::Gauge() const
{
    if (StepTotal <= 0)
        return 0;
    // With StepTotal 10, four records left and RemainingBias 0 the gauge is (10 - 4) / 10 * 100 =
    // 60; a bias of 1 gives 50. The result is clamped to 0 .. 100.
    const double remaining = StepList.Count() + RemainingBias;
    return std::clamp(int(std::nearbyint((StepTotal - remaining) / StepTotal * 100.0)), 0, 100);
}

void StationSteps::HandleWhoAmI(const QString &line)
{
    // The clamps keep the casts to uint8_t from wrapping.
    AccessLevel = uint8_t(std::clamp(AccessLevelOf(line), 0, 5));
    UserNumber = uint8_t(std::clamp(UserNumberOf(line), 0, 255));
    AttachedStation = TextToStation(line);
}

bool StationSteps::HandleIdentLine(const CommandRecord &head, int index, const QString &line, StepReply &reply)
{
    // List is tested first, so every line from List on goes to the station list. Only the target
    // line can return true, and only when it names a nonzero station.
    if (index >= Layout.List) {
        Stations += line;
    } else if (index == Layout.Attached) {
        AttachedStation = TextToStation(line);
    } else if (index == Layout.Model) {
        ModelIndex = ModelIndexOf(line);
        ModelClass = ModelClassOf(ModelIndex);
        StationName = StationNameField(line);
        reply.modelRead = true;
        if (OnModelRead)
            OnModelRead();
    } else if (index == Layout.Target) {
        ShownStation = TargetStation = TextToStation(line);
        TargetLine = line;
        return ShownStation != 0;
    } else if (OnLine) {
        OnLine(head, index, line);
    }
    return false;
}

bool StationSteps::HandleLine(const CommandRecord &head, int index, const QString &line)
{
    const StepBinding &b = m_steps.at(size_t(head.Step));
    // Without an OnLine hook such a line counts as read.
    if (b.Grid == nullptr || b.OwnReading)
        return !OnLine || OnLine(head, index, line);
    // Every line of values goes to the column and becomes its defaults; the last one stands.
    b.Grid->SetColumnValues(b.Column, line, b.Separator);
    return true;
}

void StationSteps::Identified()
{
    // StepTotal grows by what OnIdentified or the default queued, so the gauge's total includes
    // the parameter steps.
    const int before = StepList.Count();
    if (OnIdentified)
        OnIdentified();
    else
        QueueParameterQueries();
    StepTotal += StepList.Count() - before;
}

StepReply StationSteps::HandleReply(QStringList lines)
{
    StepReply reply;
    if (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    if (StepList.isEmpty()) {
        reply.withoutStep = true;
        return reply;
    }
    // A copy, because the head is deleted further on.
    const CommandRecord head = StepList.at(0);
    if (head.Step < 0 || head.Step >= StepCount())
        throw std::out_of_range("StationSteps: step outside the table");
    // Nothing came from the station: the steps wait, as after the session's own timeout.
    if (std::any_of(lines.cbegin(), lines.cend(), ReplyClassifier::IsTimeout)) {
        reply.givenUp = true;
        return reply;
    }
    if (OnBeforeReply)
        OnBeforeReply(head, lines);
    // The gauge is taken before the head is removed, so it does not yet count this step.
    reply.gauge = Gauge();
    const int step = head.Step;
    if (step == WhoAmIStep) {
        // A "whoami" reply starts afresh: the station list is emptied, rights are withdrawn until
        // its line grants them, and the timeout flag is cleared so Timeout reports again.
        reply.selectorCleared = true;
        Stations.clear();
        AccessLevel = 5;   // a reply without a proper line grants nothing
        TimedOut = false;
    }
    if (lines.isEmpty() && m_steps.at(size_t(step)).EmptyIsLine)
        lines += QString();
    bool stationLine = false;
    bool unreadable = false;
    // Lines are counted as data lines: a message before the data does not move them.
    int index = 0;
    for (const QString &line : std::as_const(lines)) {
        if (ReplyClassifier::IsMessage(line)) {
            reply.messages += line;
        } else if (ReplyClassifier::IsNoAccess(line) && RefusalPolicy != Refusal::AsLine) {
            // Under Ignore the refusal line is dropped without refusing; only DropSteps sets
            // refused.
            reply.refused = reply.refused || RefusalPolicy == Refusal::DropSteps;
        } else if (step == WhoAmIStep) {
            HandleWhoAmI(line);
        } else if (step == m_identStep) {
            stationLine = HandleIdentLine(head, ++index, line, reply) || stationLine;
        } else if (!HandleLine(head, ++index, line)) {
            unreadable = true;
        }
    }
    if (step == m_identStep && !reply.refused) {
        // The access decision ends every identification reply, whatever its lines; one that
        // names no station grants nothing.
        reply.identified = stationLine;
        LocalStation = SameStation(TargetStation, AttachedStation);
        reply.refused = !stationLine || (IdentChecksRead && !AccessAllowed(akRead, AccessLevel, LocalStation));
    }
    // A refusal empties the list, the head included, so no next command is returned.
    if (reply.refused) {
        StepList.Clear();
        return reply;
    }
    // The head stays queued and goes out again; a ResendLimit of 0 never resends. The counter
    // restarts after each step that is read.
    if (unreadable && m_resends < ResendLimit) {
        ++m_resends;
        reply.resent = true;
        reply.next = HeadCommand();
        return reply;
    }
    m_resends = 0;
    StepList.Delete(0);
    // Called after the identification record is removed, so the parameter steps are appended
    // behind any records still queued.
    if (step == m_identStep)
        Identified();
    if (StepList.isEmpty()) {
        reply.finished = true;
        reply.writeAllowed = WriteAllowed();
    } else {
        reply.next = HeadCommand();
    }
    return reply;
}

StationSteps::Change StationSteps::StationChange(uint8_t station, int listCount)
{
    // The same station is passed over only when the list has more than one entry.
    if (station == ShownStation && listCount > 1)
        return Change::None;
    // While a load runs, only the head in flight is kept and the new station's identification is
    // queued behind it; otherwise the caller asks the operator and then calls ChangeTarget.
    if (!TimedOut && !StepList.isEmpty()) {
        // A load is running: the reply to the head in flight continues with the new station.
        while (StepList.Count() > 1)
            StepList.Delete(1);
        TargetStation = station;
        QueueIdentification();
        return Change::Requeued;
    }
    return Change::Ask;
}

void StationSteps::ChangeTarget(uint8_t station)
{
    TargetStation = station;
    QueueIdentification();
}

bool StationSteps::Timeout(const QString &placeholderName)
{
    if (TimedOut)
        return false;
    TimedOut = true;
    // The placeholder is cut to its first eight characters.
    StationName = placeholderName.left(8);
    return true;
}

bool StationSteps::WriteAllowed() const
{
    // Uses LocalStation as the last identification set it; WriteAllowedTo compares any station
    // with the attached one.
    return LocalStation ? CanWriteLocal(AccessLevel) : CanWriteRemote(AccessLevel);
}

bool StationSteps::WriteAllowedTo(uint8_t station) const
{
    return AccessAllowed(akWrite, AccessLevel, SameStation(station, AttachedStation));
}
