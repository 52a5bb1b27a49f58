#pragma once
// Serial port component: one port on POSIX termios, read on the main thread's event loop (a
// socket notifier on its descriptor, as the client connections are). Its events are raised
// there: received bytes, modem-status lines, line errors, break, and a line that went away.

#include "ClockTimer.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <sys/types.h>

enum TBaudRate { B_110, B_300, B_600, B_1200, B_2400, B_4800, B_9600, B_14400, B_19200, B_38400,
                 B_56000, B_57600, B_76800, B_115200, B_128000, B_230400, B_460800, B_921600 };
constexpr int BaudRateCount = 18;
enum TParity { ParityNone, ParityOdd, ParityEven, ParityMark, ParitySpace };
enum TStopBits { StopBitOne, StopBitOne5, StopBitTwo };
enum TSignalStat { SignalOn, SignalOff };
enum THandshake { HandshakeOff, Xon_Xoff, RTS_CTS, DTR_DSR };

// Comm events watched besides received bytes.
enum TSeriellEvent { EvBreak = 1, EvCTS = 2, EvDSR = 4, EvError = 8, EvRING = 16, EvCD = 32 };

int BaudRateValue(TBaudRate rate);
QString BaudRateName(TBaudRate rate);
QString ParityName(TParity parity);
QString StopBitsName(TStopBits stopBits);
QString HandshakeName(THandshake handshake);
QString SignalName(TSignalStat state);

// Everything the port is set to, given to it whole.
struct PortSettings
{
    int port = 0;                    // 1..256 opens that port, 0 closes it
    QString device;                  // a device path, such as a pseudo-terminal; wins over port
    bool usb = false;                // COMn is /dev/ttyUSBn-1 instead of /dev/ttySn-1
    TBaudRate baudRate = B_9600;
    TParity parity = ParityNone;
    int dataBits = 8;
    TStopBits stopBits = StopBitOne;
    THandshake handshake = Xon_Xoff;
    TSignalStat rtsLine = SignalOn;  // levels of the lines no handshake drives
    TSignalStat dtrLine = SignalOn;
    int commEvents = 0;              // TSeriellEvent bits

    bool operator==(const PortSettings &) const = default;
};

// The modem-status lines (TIOCM_* bits). Pseudo-terminals have none, so tests put a fake here.
class ModemLines
{
public:
    virtual ~ModemLines() = default;
    virtual int Status(int fd) = 0;                   // -1 when they cannot be read
    virtual void Set(int fd, int bits, bool on) = 0;
};

// The device a port number stands for: COMn is /dev/ttySn-1, /dev/ttyUSBn-1 with the USB switch.
QString SerialDevicePath(int port, bool usb);
QString DevicePath(const PortSettings &settings);

// What makes a device that comes back the one that went: its device number and its owner (a
// pseudo-terminal slave's number is handed to the next terminal opened, by anyone).
struct DeviceIdentity
{
    dev_t number = 0;
    uid_t owner = 0;
    bool characterDevice = false;
    bool operator==(const DeviceIdentity &) const = default;
};
// Why the device found now is not the one opened before; empty when it is.
QString DeviceRefusal(const DeviceIdentity &before, const DeviceIdentity &now);
// The device is the terminal side of a pseudo-terminal.
bool IsPseudoTerminal(const DeviceIdentity &device);

// The port is locked the way serial tools on Linux lock one: "LCK..<device>" in this folder,
// holding the owner's process id. Tests point it elsewhere.
void SetSerialLockFolder(const QString &folder);
QString SerialLockFile(const QString &devicePath);

class TRS232Main
{
public:
    TRS232Main();
    virtual ~TRS232Main();
    TRS232Main(const TRS232Main &) = delete;
    TRS232Main &operator=(const TRS232Main &) = delete;

    // The one way settings reach the port: another device or port number opens that one (0
    // closes), otherwise the open port takes the line settings in one apply.
    void SetSettings(const PortSettings &settings);
    const PortSettings &Settings() const { return m_settings; }
    // The settings with port n: 1..256 opens that port, 0 closes; others are ignored.
    void SetPort(int n);
    int Port() const { return m_fd >= 0 ? m_settings.port : 0; }   // 0 while none is open
    QString Device() const { return DevicePath(m_settings); }
    TBaudRate BaudRate() const { return m_settings.baudRate; }
    THandshake Handshake() const { return m_settings.handshake; }
    // Opens the port of the settings again after the line went away, but only the device that
    // was open then: false, with the reason in refused, for anything else.
    bool ReopenSame(QString &refused);
    // Closes the port; its settings stay, so SetSettings or ReopenSame opens it again.
    void Close();
    // Of the device opened last.
    const DeviceIdentity &Identity() const { return m_identity; }
    void SetModemLines(std::shared_ptr<ModemLines> lines);

    // "Not open" or "COMn:rate,bits,parity,stop,handshake".
    QString SeriString() const;
    // The system's text of the last error, then the error is forgotten.
    QString ErrString();
    // What the last open could not do on this platform and did instead; empty when nothing.
    QStringList Fallbacks() const { return m_fallbacks; }

    // Bytes taken: written, or held while flow control stops the line and written as it takes
    // them; what it has not taken WriteWaitMs after the hold began is dropped. 0 when no port is
    // open, fewer on an error.
    int Write(const char *data, int count);
    static constexpr int WriteWaitMs = 2000;
    int OutQueue() const { return int(m_unsent.size()); }
    int Read(char *data, int count);          // bytes read
    QByteArray ReadAll(int count);            // up to count bytes, read in pieces
    int InQueue() const;
    int PurgeRx();
    int PurgeTx();
    void EscapeDTR(bool drop);
    // Handles what the line holds now (bytes or a hang-up), as the event loop would.
    void ReadPending();

    TSignalStat CTSState() const;
    TSignalStat DSRState() const;
    TSignalStat CDState();
    TSignalStat RINGState() const;

    // Events, raised on the main thread's event loop.
    std::function<void(int count)> OnReceive;
    std::function<void(TSignalStat)> OnCTS, OnDSR, OnCD, OnRING;
    std::function<void()> OnBreak;
    std::function<void(const QString &)> OnError;
    // Raised once when the device hangs up or fails (a USB adapter pulled, the other end of a
    // pty closed); the port is no longer read until it is closed.
    std::function<void(const QString &error)> OnLineLost;

    // Modem lines and line-error counters give no event on Linux: while they are watched and
    // the device has them, they are compared this often.
    static constexpr int LineCheckMs = 500;

protected:
    virtual void DoEvent(int mask);      // mask of TSeriellEvent that happened
    virtual void DoReceive(int count);

private:
    bool Open();
    int ReadAhead();
    bool TakeLock(const QString &path);
    void FailOpen(int error, const QString &text = QString());
    bool ApplySettings();
    void WatchLines();
    int WriteNow(const char *data, int count);   // up to a hold or an error
    void WriteUnsent();
    void DropUnsent();
    void CheckLines();
    int LineStatus() const;
    TSignalStat LineBitState(int bit) const;

    PortSettings m_settings;
    std::shared_ptr<ModemLines> m_lines;
    QStringList m_fallbacks;

    int m_fd = -1;
    DeviceIdentity m_identity;         // of the device opened last
    QString m_lockFile;                // ours while the port is open
    int m_lastError = 0;
    QString m_errorText;               // said instead of the system's text of m_lastError
    bool m_readFailed = false;         // a read since the last event failed
    QByteArray m_readAhead;            // read by the event, not yet taken by its handler
    int m_errorFlags = 0;              // line errors of the last EvError: 1 rx overflow, 2 overrun, 4 parity, 8 frame
    int m_lastLines = 0;
    struct Counts;
    std::unique_ptr<Counts> m_counts;  // line-error counters at the last check; none on a pty
    QSocketNotifier m_notifier{QSocketNotifier::Read};
    QByteArray m_unsent;               // held by flow control
    QSocketNotifier m_writeNotifier{QSocketNotifier::Write};
    ClockTimer m_writeWait;
    QTimer m_lineTimer;
};
