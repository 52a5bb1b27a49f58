// A station's reply bytes in pieces, as the serial reader hands them to the bus reply parser, in
// both reply modes and over several requests: every outcome is one the bus knows, a request is
// written at most three times, and the receive data stay capped.
#include "BusFrame.h"
#include "FuzzPiece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const ParserLog log = [](const QString &text, LogTo) {
        FUZZ_CHECK(!text.isNull());
    };
    while (in.remaining_bytes() > 0) {
        ReplyState s;
        s.mode = in.ConsumeBool() ? 1 : 0;
        int writes = 1;
        bool complete = false;
        while (!complete && in.remaining_bytes() > 0) {
            QByteArray batch = NextPiece(in, Bus::MaxReceive + 1);
            // As the reader takes a batch: up to a zero byte, and no further than the cap.
            if (const qsizetype zero = batch.indexOf('\0'); zero >= 0)
                batch.truncate(zero);
            s.received += batch;
            if (s.received.size() > Bus::MaxReceive)
                break;
            const QByteArray before = s.replyText;
            switch (ParseBusReply(s, log)) {
            case ParseOutcome::Wait:
                FUZZ_CHECK(s.replyText == before);
                break;
            case ParseOutcome::Resend:
                ++writes;
                FUZZ_CHECK(writes <= 3);
                s.received.clear();
                break;
            case ParseOutcome::PartReady:
                FUZZ_CHECK(s.mode == 1 && s.replyText.size() > before.size());
                s.replyText.clear();
                break;
            case ParseOutcome::Failed:
                FUZZ_CHECK(s.replyText == "<<CHECKSUM-ERROR>>" || s.replyText == "<<UNDEFINED>>");
                complete = true;
                break;
            case ParseOutcome::Accepted:
                FUZZ_CHECK(s.replyText.size() <= Bus::MaxReceive);
                complete = true;
                break;
            }
        }
    }
    return 0;
}
