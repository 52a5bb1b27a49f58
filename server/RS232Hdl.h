#pragma once
// Serial port component: one port on POSIX termios, watched by a reader thread of its own that
// raises the component's events (received bytes, modem-status lines, line errors, break).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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

class TRS232Main
{
public:
    TRS232Main();
    virtual ~TRS232Main();
    TRS232Main(const TRS232Main &) = delete;
    TRS232Main &operator=(const TRS232Main &) = delete;

    // 1..256 opens that port (a device path set with SetDevice wins), 0 closes; others are ignored.
    void SetPort(int n);
    int Port() const { return m_port; }
    void SetDevice(const QString &path) { m_device = path; }
    QString DeviceSetting() const { return m_device; }   // empty: the port number decides
    QString Device() const;

    void SetBaudRate(TBaudRate rate);
    TBaudRate BaudRate() const { return m_baudRate; }
    void SetParity(TParity parity);
    TParity Parity() const { return m_parity; }
    void SetDataBits(int bits);
    int DataBits() const { return m_dataBits; }
    void SetStopBits(TStopBits stopBits);
    TStopBits StopBits() const { return m_stopBits; }
    void SetHandshake(THandshake handshake);
    THandshake Handshake() const { return m_handshake; }
    void SetRTSLine(TSignalStat state);
    void SetDTRLine(TSignalStat state);
    void SetSleeptime(int ms) { m_sleeptime = ms < 1 ? 1 : ms; }
    int Sleeptime() const { return m_sleeptime; }
    void SetUSB(bool usb) { m_usb = usb; }
    bool USB() const { return m_usb; }
    void SetCommEvents(int events) { m_commEvents = events; }
    int CommEvents() const { return m_commEvents; }
    void SetModemLines(std::shared_ptr<ModemLines> lines);

    // "Not open" or "COMn:rate,bits,parity,stop,handshake".
    QString SeriString() const;
    // The system's text of the last error, then the error is forgotten.
    QString ErrString();
    // What the last open could not do on this platform and did instead; empty when nothing.
    QStringList Fallbacks() const { return m_fallbacks; }

    int Write(const char *data, int count);   // bytes written; 0 when no port is open
    int Read(char *data, int count);          // bytes read
    QByteArray ReadAll(int count);            // up to count bytes, read in pieces
    int InQueue() const;
    int PurgeRx();
    int PurgeTx();
    void EscapeDTR(bool drop);

    TSignalStat CTSState() const;
    TSignalStat DSRState() const;
    TSignalStat CDState();
    TSignalStat RINGState() const;

    // Events, raised on the reader thread; set them before the port is opened.
    std::function<void(int count)> OnReceive;
    std::function<void(TSignalStat)> OnCTS, OnDSR, OnCD, OnRING;
    std::function<void()> OnBreak;
    std::function<void(const QString &)> OnError;
    // Raised once when the device hangs up or fails (a USB adapter pulled, the other end of a
    // pty closed); the reader then waits until the port is closed.
    std::function<void(const QString &error)> OnLineLost;
    bool LineLost() const { return m_lost; }

protected:
    virtual void DoEvent(int mask);      // mask of TSeriellEvent that happened
    virtual void DoReceive(int count);
    TSignalStat LastCarrier() const { return m_lastCarrier; }

private:
    void ClosePort();
    bool ApplySettings();
    struct ReaderState;
    void ReaderLoop(int lastLines);
    void ReaderStep(ReaderState &state);
    int LineStatus() const;
    TSignalStat LineBitState(int bit) const;

    int m_port = 0;
    QString m_device;
    TBaudRate m_baudRate = B_9600;
    TParity m_parity = ParityNone;
    int m_dataBits = 8;
    TStopBits m_stopBits = StopBitOne;
    THandshake m_handshake = Xon_Xoff;
    TSignalStat m_rtsLine = SignalOn;
    TSignalStat m_dtrLine = SignalOn;
    std::atomic<int> m_sleeptime{2};
    bool m_usb = false;
    int m_commEvents = 0;
    std::shared_ptr<ModemLines> m_lines;
    QStringList m_fallbacks;

    int m_fd = -1;
    int m_wakeFd = -1;
    std::atomic<int> m_lastError{0};
    int m_errorFlags = 0;              // line errors of the last EvError: 1 rx overflow, 2 overrun, 4 parity, 8 frame
    std::atomic<TSignalStat> m_lastCarrier{SignalOff};
    std::mutex m_writeMutex;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_lost{false};
    std::thread m_reader;
};
