#pragma once
// A station bus on a pseudo-terminal: the station side of the bus protocol (frames checked both
// ways, NAK, one-frame and multi-line replies with the prompt, CAN, the baud probe), answering
// from a StationModel. Runs a thread of its own that never sleeps on an answer: what the station
// sends later (the lines of a slow reply, a modem's dial result) waits in an outbox with the time
// it is due. Faults can be injected frame by frame.

#include "StationModel.h"

#include <QByteArray>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class StationSim
{
public:
    // What the simulator does with the next request frame instead of a sound reply.
    enum class Fault {
        None,
        BadChecksum,     // a wrong sum after SUB
        SignedSum,       // the sum of the bytes taken as signed values
        LowerCaseSum,    // the right sum in lower-case digits
        Nak,             // NAK, asking for the frame again
        Silence,         // no answer at all
        Garbage,         // text that does not begin with ACK
        Echo,            // the request frame sent back, as a line that echoes does
    };

    // The simulator may also play the modem in front of the station: until CONNECT, lines that
    // end in CR are AT commands; after it the bus protocol runs, while the carrier is on.
    struct Modem
    {
        bool enabled = false;
        bool silent = false;                // answers nothing, not even an echo
        QByteArray dialResult = "CONNECT 9600";   // "BUSY", "NO CARRIER", "" (keeps dialling)
        bool hangUpOnDtrDrop = true;        // a dropped DTR ends the connection
        int dialMs = 100;                   // from the dial command to its result
    };

    StationSim();
    ~StationSim();
    StationSim(const StationSim &) = delete;
    StationSim &operator=(const StationSim &) = delete;

    QString slavePath() const { return m_slavePath; }

    // The model is shared with the simulator's thread: change it only through this.
    void withModel(const std::function<void(StationModel &)> &change);

    void injectFaults(std::vector<Fault> faults);   // one per coming request frame
    void setChecksum(bool on);                      // frames carry the checksum (default on)
    void setLineDelay(int ms);                      // multi-line replies sent a line at a time
    void setProbeBaud(int baud);                    // answer the baud probe only at this speed
    // CAN stops the reply under way and, once the other end has purged its input, as the server
    // does right after its CAN, is answered with the prompt (default on).
    void setCancelPrompt(bool on);
    void sendRaw(const QByteArray &bytes);          // unsolicited output
    void setModem(const Modem &modem);
    bool carrier() const;                           // the modem's DCD
    void dropCarrier();                             // the remote end hangs up
    void setDtr(bool on);                           // the server's DTR, as a line provider sees it
    // Every byte sent has been read off the line, nothing is due to be sent and, playing the
    // modem, every command answered.
    bool lineIdle() const;
    // The adapter is pulled: the line goes away (the other side sees a hang-up).
    void unplug();
    // ... and plugged in again: the same pseudo-terminal number comes back, once the other side
    // has closed the old one; false when it cannot be had within the time.
    bool plugBack(int timeoutMs = 5000);

    // Request frames as they arrived, resends included, and the bytes of everything received.
    std::vector<QByteArray> frames() const;
    QByteArray received() const;
    int slaveBaud() const;                          // the speed the line is set to now
    // Polls until the predicate holds or the time runs out; returns the predicate's last result.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000);

private:
    struct Outgoing
    {
        int64_t dueMs;
        QByteArray bytes;
        bool connects = false;      // the modem's carrier comes on with these bytes
    };

    void openLine(int master);
    void run();
    void read();
    void sendDue();
    void process();
    bool takeFrame(QByteArray &body, int &mode, bool &sumOk);
    void answerFrame(const QByteArray &body, int mode, Fault fault);
    void answerProbe();
    bool modemCommand();
    void send(const QByteArray &bytes);
    void post(const QByteArray &bytes, int64_t delayMs = 0, bool connects = false);
    void flushOutput();
    QByteArray replyFrame(const QStringList &lines, int mode, Fault fault);

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    StationModel m_model;
    std::deque<Fault> m_faults;
    bool m_checksum = true;
    int m_lineDelay = 0;
    int m_probeBaud = 0;
    bool m_cancelPrompt = true;
    QByteArray m_input;          // bytes not yet taken as a frame
    int64_t m_bytesRead = 0;     // data bytes read off the line so far
    int64_t m_purgedAt = -1;     // m_bytesRead when the other end last purged its input
    int64_t m_cancelAt = -1;     // the position of a CAN whose prompt waits for that purge
    std::deque<Outgoing> m_outbox;
    QByteArray m_output;         // bytes not yet written to the line
    int64_t m_completeSince = 0; // when a frame without its CR was first seen whole
    QByteArray m_allReceived;
    std::vector<QByteArray> m_frames;
    Modem m_modem;
    bool m_carrier = false;
};
