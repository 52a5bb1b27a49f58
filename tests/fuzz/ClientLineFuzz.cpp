// The server's cutting of a client connection's input into requests and control frames, fed in
// pieces: the kept part stays capped, a request carries no line end, a control frame is ETX x SUB.
#include "ClientConnections.h"
#include "FuzzPiece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QByteArray partial;
    while (in.remaining_bytes() > 0) {
        const QByteArray piece = NextPiece(in, 2 * MaxClientLine);
        const ClientLine line = TakeClientLine(partial, piece);
        FUZZ_CHECK(partial.size() <= MaxClientLine + 1);
        if (line.kind == ClientLine::Request) {
            FUZZ_CHECK(line.text.size() <= MaxClientLine);
            FUZZ_CHECK(!line.text.contains('\r') && !line.text.contains('\n') && !line.text.contains('\x1a'));
            FUZZ_CHECK(line.mode == 0 || line.mode == 1);
        }
        if (line.kind != ClientLine::Unfinished && line.kind != ClientLine::Overflow)
            FUZZ_CHECK(partial.isEmpty());
    }
    return 0;
}
