#pragma once
// The input cut into pieces as a socket or a serial line delivers them.

#include "FuzzCheck.h"

#include <QByteArray>

// The next piece: up to 64 bytes as they stand, or (head byte 0xFF) one byte repeated up to
// repeatMax times, so caps far beyond the input's size are reached as well.
inline QByteArray NextPiece(FuzzedDataProvider &in, int repeatMax = 0)
{
    const uint8_t head = in.ConsumeIntegral<uint8_t>();
    if (repeatMax > 0 && head == 0xFF) {
        const int count = in.ConsumeIntegralInRange<int>(1, repeatMax);
        return QByteArray(count, char(in.ConsumeIntegral<uint8_t>()));
    }
    const std::string bytes = in.ConsumeBytesAsString(size_t(head % 64) + 1);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
