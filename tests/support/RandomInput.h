#pragma once
// Random and mutated inputs for the robustness tests of the parsers of outside input. The seed is
// fixed, so every run sees the same inputs and a failure can be repeated.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

// Where the robustness tests write their many small files: a memory-backed folder when the
// system has one, since every synced save costs a disk write.
inline QString ScratchFolderTemplate()
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                   : QDir::tempPath();
    return base + QStringLiteral("/oxa-robustness-XXXXXX");
}

class RandomInput
{
public:
    explicit RandomInput(uint32_t seed) : m_rng(seed) {}

    int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    // Up to maxLength bytes, most of them from the alphabet of bytes that matter to the parser.
    QByteArray Bytes(int maxLength, const QByteArray &alphabet)
    {
        QByteArray bytes;
        const int length = Number(0, maxLength);
        for (int i = 0; i < length; ++i)
            bytes.append(Byte(alphabet));
        return bytes;
    }

    // The sample with a few bytes changed, inserted, removed, repeated or cut off.
    QByteArray Mutated(QByteArray sample, const QByteArray &alphabet)
    {
        for (int n = Number(1, 4); n > 0; --n) {
            const int at = Number(0, int(sample.size()));
            const int span = Number(0, std::min(8, int(sample.size()) - at));
            switch (Number(0, 4)) {
            case 0: if (at < sample.size()) sample[at] = Byte(alphabet); break;
            case 1: sample.insert(at, Byte(alphabet)); break;
            case 2: sample.remove(at, span); break;
            case 3: sample.insert(at, sample.mid(at, span).repeated(Number(1, 3))); break;
            default: sample.truncate(at); break;
            }
        }
        return sample;
    }

    // Half of the time a mutated sample, else random bytes.
    QByteArray Next(const std::vector<QByteArray> &samples, int maxLength, const QByteArray &alphabet)
    {
        if (samples.empty() || Number(0, 1) == 0)
            return Bytes(maxLength, alphabet);
        return Mutated(samples.at(size_t(Number(0, int(samples.size()) - 1))), alphabet);
    }

    // Bytes as Latin-1 text; now and then a character beyond it is put in: another 16-bit one, a
    // pair of UTF-16 halves or a lone half.
    QString Text(const QByteArray &bytes)
    {
        QString text = QString::fromLatin1(bytes);
        if (!text.isEmpty() && Number(0, 3) == 0) {
            const int at = Number(0, int(text.size()));
            switch (Number(0, 2)) {
            case 0: text.insert(at, QChar(char16_t(Number(0x100, 0xD7FF)))); break;
            case 1: text.insert(at, QString::fromUcs4(U"\U0001F600")); break;
            default: text.insert(at, QChar(char16_t(Number(0xD800, 0xDFFF)))); break;
            }
        }
        return text;
    }

private:
    char Byte(const QByteArray &alphabet)
    {
        if (alphabet.isEmpty() || Number(0, 3) == 0)
            return char(Number(0, 255));
        return alphabet.at(Number(0, int(alphabet.size()) - 1));
    }

    std::mt19937 m_rng;
};
