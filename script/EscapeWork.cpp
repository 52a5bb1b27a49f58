// escape and unescape of texts of megabytes: measured first, then made a share per step, so that
// neither the work nor the writing of the new text's pages falls on one slice.
#include "Builtins.h"
#include "BuiltinsText.h"
#include "Natives.h"

#include <algorithm>

namespace qvn {

namespace {

class EscapeWork : public NativeWork {
public:
    EscapeWork(StringValue* text, bool escape) : text(text), escape(escape) { Retain(text); }
    ~EscapeWork() override { Release(text); }

    bool Continue(int& budget, ScriptValue*& value) override {
        const std::string_view t = text->Text();
        while (measuring) {
            const std::string_view part = t.substr(at, kPart);
            length += escape ? EscapedLength(part) : part.size();
            at += part.size();
            textWork += part.size();
            if (at == t.size()) {
                measuring = false;
                at = 0;
                if (!FitsLimit(length)) return true;
                out.reserve(length);  // its pages are written as it grows
            }
            if (!Charge(budget)) return false;
        }
        do {
            const size_t before = out.size();
            if (escape) {
                const std::string_view part = t.substr(at, kPart);
                EscapePart(part, out);
                at += part.size();
            } else {
                at = UnescapePart(t, at, std::min(t.size(), at + kPart), out);
            }
            textWork += 2 * (out.size() - before);  // bytes read and new pages written
            if (at >= t.size()) {
                value = new StringValue(std::move(out));  // charged as it was made
                return true;
            }
        } while (Charge(budget));
        return false;
    }

private:
    static constexpr size_t kPart = 16 * kTextBytesPerStep;
    StringValue* text;  // counted
    bool escape;
    bool measuring = true;
    size_t at = 0;
    size_t length = 0;
    std::string out;
};

}  // namespace

ScriptValue* CallEscape(int nativeId, ScriptObject* arguments, ScriptValue*& callee) {
    ScriptValue* text = Argument(arguments, 1);
    if (!text) return nullptr;
    StringValue* string = text->IsString() ? static_cast<StringValue*>(text) : NewString(text->ToText());
    Replace(callee, new EscapeWork(string, nativeId == 1112));
    return nullptr;
}

}  // namespace qvn
