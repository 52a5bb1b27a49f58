// The C interface: thin wrappers that check handles and keep exceptions inside the library.
#include "QVNJS32.h"

#include "Engine.h"
#include "Evaluator.h"
#include "NameTable.h"
#include "Natives.h"
#include "Objects.h"
#include "Parser.h"

#include <string>
#include <unordered_set>

using namespace qvn;

namespace {

// Exports running now (nested through callbacks): the library is not set up or torn down under them.
int activeCalls = 0;

// The library's calls go through here. `activeCalls` is raised for as long as the body runs and
// lowered again by the destructor, even when the body throws. Any exception ends the call with
// `fallback`, so none reaches the C caller.
template <typename T, typename F>
T Guarded(T fallback, F&& body) {
    struct Active {
        Active() { ++activeCalls; }
        ~Active() { --activeCalls; }
    } active;
    try {
        return body();
    } catch (...) {  // memory exhausted: a null result, as the library promises
        return fallback;
    }
}

// This form is for bodies with no result. They are wrapped in a lambda that returns 0, and the
// fallback 0 is thrown away.
template <typename F>
void Guarded(F&& body) {
    Guarded(0, [&] {
        body();
        return 0;
    });
}

// Host handles are the library's own pointers cast back. The cast makes no check that the handle
// is of the right kind.
ScriptUnit* Unit(JS_Script* s) { return reinterpret_cast<ScriptUnit*>(s); }
EvalContext* Context(JS_Context* c) { return reinterpret_cast<EvalContext*>(c); }
// Gives null for a handle that maps to no value, and for a value that is not an object.
ScriptObject* Object(JS_Value* v) {
    ScriptValue* value = FromHost(v);
    return value && value->IsObject() ? static_cast<ScriptObject*>(value) : nullptr;
}

// Adds a reference before handing the value to the host. The host then holds one of its own, which
// JS_DeleteObject gives back.
JS_Value* Counted(ScriptValue* v) {
    Retain(v);
    return ToHost(v);
}

// One buffer shared by Text and JS_GetStringValue. Each call overwrites the text that the previous
// pointer shows.
std::string& TextBuffer() {
    static std::string text;
    return text;
}

// Texts of evaluation results other than numbers, each distinct text kept once until JS_Destroy: a
// host may keep the pointer, and evaluating the same results again and again takes no more memory.
std::unordered_set<std::string>& ResultTexts() {
    static std::unordered_set<std::string> texts;
    return texts;
}

// The text of the last number result, shared by all of them: overwritten by the next one.
std::string& NumberText() {
    static std::string text;
    return text;
}

// A number's text goes in the shared buffer. Any other text is inserted in the set; inserting a
// text already there returns the kept copy, so equal results give the same pointer. Elements of an
// unordered_set do not move when it rehashes, so pointers handed out stay valid until JS_Destroy
// clears the set.
const char* ResultText(const ScriptValue* value) {
    if (value->IsNumber()) {
        NumberText() = value->ToText();
        return NumberText().c_str();
    }
    return ResultTexts().insert(value->ToText()).first->c_str();
}

// A value made for a JS_GetObjectByName answer (nobody holds it): kept until the next lookup, so that
// the borrowed handle stays valid.
ScriptValue*& LookupAnswer() {
    static ScriptValue* value = nullptr;
    return value;
}

// The text is copied into the buffer before `v` is discarded, so the returned pointer no longer
// depends on `v`. A null value gives a null text.
const char* Text(ScriptValue* v) {
    if (!v) return nullptr;
    TextBuffer() = v->ToText();
    Discard(v);
    return TextBuffer().c_str();
}

// The value at a 1-based position, or of a host object's built-in name.
ScriptValue* Lookup(JS_Value* object, int index, int byPosition) {
    ScriptObject* o = Object(object);
    if (!o) return nullptr;
    if (byPosition) {
        PropertyCell* cell = index >= 1 ? o->CellAt(size_t(index - 1)) : nullptr;
        return cell ? cell->value : nullptr;
    }
    if (!o->IsHost() || index < 0 || index >= kNameCount) return nullptr;
    return o->GetByNameId(index);
}

// A script deleted by the host marks its unit released. This looks at the context's unit and at
// the function of every frame.
bool UsesReleasedUnit(const EvalContext& ctx) {
    if (ctx.unit && ctx.unit->released) return true;
    for (const EvalFrame* f : ctx.frames)
        if (f->function && f->function->Released()) return true;
    return false;
}

}  // namespace

extern "C" {

void* JS_Init(JS_GetPropertyCallback getProperty, JS_GetObjectCallback getObject, JS_SetPropertyCallback setProperty,
              JS_HostMethodCallback hostMethod, JS_AllocCallback alloc, JS_ErrorCallback error) {
    // A call made from inside a callback is refused, so the library is never set up under a
    // running export.
    if (activeCalls > 0) return nullptr;  // from a callback
    return Guarded<void*>(nullptr, [&]() -> void* {
        InitLibrary({getProperty, getObject, setProperty, hostMethod, alloc, error});
        return MarkerNode();
    });
}

// The parked lookup answer and every kept result text are dropped before the library is destroyed.
// Any result pointer handed out earlier becomes invalid.
void JS_Destroy(void) {
    if (activeCalls > 0) return;  // from a callback
    Guarded([] {
        Replace(LookupAnswer(), nullptr);
        ResultTexts().clear();
        NumberText().clear();
        DestroyLibrary();
    });
}

// The unit is retained once for the host; JS_DeleteScript gives that reference back.
JS_Script* JS_CreateScript(void* hostData) {
    return Guarded<JS_Script*>(nullptr, [&]() -> JS_Script* {
        ScriptUnit* unit = NewUnit(0, hostData);
        RetainUnit(unit);
        return reinterpret_cast<JS_Script*>(unit);
    });
}

// Null arguments give JS_NULL_HANDLE. Text that ends before the cursor, or a unit whose root was
// cleared by JS_DeleteScript, gives JS_SYNTAX_ERROR. ParseChunk moves `*cursor`, and a nonzero
// `more` tells it more text follows.
int JS_LoadScript(JS_Script* script, const char** cursor, const char* end, int more) {
    ScriptUnit* unit = Unit(script);
    if (!unit || !cursor || !*cursor || !end) return JS_NULL_HANDLE;
    if (end < *cursor || !unit->root) return JS_SYNTAX_ERROR;
    return Guarded(int(JS_SYNTAX_ERROR), [&] { return ParseChunk(unit, cursor, end, more != 0); });
}

void JS_DeleteScript(JS_Script* script) {
    ScriptUnit* unit = Unit(script);
    if (!unit) return;
    // When the unit has host data, its tree pointers are cleared and it is marked released.
    // Functions and contexts still holding the unit then see `released` and stop using the tree.
    // After that the host's reference is released.
    if (unit->hostData) {
        unit->root = unit->top = unit->cursor = nullptr;
        unit->released = true;
    }
    Guarded([&] { ReleaseUnit(unit); });
}

// The unit is held only while it is parsed. A handler made from it retains the unit in the
// FunctionObject constructor, so the release below does not free it. If the parse fails, the
// result is null.
JS_Value* JS_LoadEventHandler(int handlerId, const char* text, int length, JS_Value* owner) {
    if (!text || length < 0) return nullptr;
    return Guarded<JS_Value*>(nullptr, [&]() -> JS_Value* {
        ScriptUnit* unit = NewUnit(1, nullptr);
        if (!unit) return nullptr;
        RetainUnit(unit);
        const char* cursor = text;
        const int code = ParseChunk(unit, &cursor, text + length, false);
        JS_Value* handler = nullptr;
        if (code == JS_PARSED) handler = Counted(new EventHandlerFunction(handlerId, nullptr, unit, Object(owner)));
        ReleaseUnit(unit);
        return handler;
    });
}

JS_Context* JS_CreateEvalContext(JS_Value* global, JS_Script* script, JS_Value* function, JS_Value* thisObject) {
    return Guarded<JS_Context*>(nullptr, [&] {
        ScriptValue* f = FromHost(function);
        return reinterpret_cast<JS_Context*>(
            NewContext(Object(global), Unit(script), f ? f->AsFunction() : nullptr, Object(thisObject)));
    });
}

// A context whose evaluation is still running, reached through a callback, is only marked.
// JS_Evaluate deletes it once RunFrames returns.
void JS_DeleteEvalContext(JS_Context* context) {
    EvalContext* ctx = Context(context);
    if (!ctx) return;
    if (ctx->busy) ctx->deletePending = true;  // deleted when its own evaluation returns
    else Guarded([&] { DeleteContext(ctx); });
}

// The order of the checks matters. A modal state or a running evaluation of this context suspends
// the call. A failed context keeps failing. A finished context (no frames) reports an error
// without being marked failed, while a context whose unit or function was deleted is marked
// failed. `Lib().current` is saved and restored so that nested evaluations through callbacks put
// back the outer context.
int JS_Evaluate(JS_Context* context, const char** result) {
    if (result) *result = nullptr;
    EvalContext* ctx = Context(context);
    if (!ctx) return JS_NULL_HANDLE;
    if (Lib().modal || ctx->busy) return JS_SUSPENDED;
    if (ctx->failed) return JS_RUN_ERROR;
    if (ctx->frames.empty() || UsesReleasedUnit(*ctx)) {
        ctx->failed = !ctx->frames.empty();
        ReportError(HandleOf(ctx->global), JS_RUN_ERROR, "");
        return JS_RUN_ERROR;
    }
    ctx->busy = true;
    EvalContext* saved = Lib().current;
    Lib().current = ctx;
    ScriptValue* value = nullptr;
    const int code = Guarded(int(JS_RUN_ERROR), [&] { return RunFrames(*ctx, value); });
    Lib().current = saved;
    ctx->busy = false;
    if (code == JS_RUN_ERROR) ctx->failed = true;
    // Null and undefined results give no text.
    const bool hasText = value && !value->IsNull() && !value->IsUndefined();
    // The text is taken before the value is released, since that release may destroy the value. A
    // context deleted here hands out no text, so `*result` stays null.
    Guarded([&] {
        const char* text = hasText && !ctx->deletePending ? ResultText(value) : nullptr;
        Release(value);
        if (ctx->deletePending) DeleteContext(ctx);
        else if (result) *result = text;
    });
    return code;
}

JS_Value* JS_CreateObject(int typeId, JS_Handle handle, JS_Value* parent) {
    return Guarded<JS_Value*>(nullptr, [&] { return Counted(CreateHostObject(typeId, handle, FromHost(parent))); });
}

void JS_DeleteObject(JS_Value* value) {
    Guarded([&] { Release(FromHost(value)); });
}

// Another counted reference to the same value, which the host must also give back.
JS_Value* JS_NewInstance(JS_Value* value) { return Counted(FromHost(value)); }

// The target must be a built-in object, and the name id must be in range. The value under that
// name must be an array of type id 6, or it is discarded and the call gives null. The member is
// either the object passed in or a new host object. It is appended and then counted for the host.
// The fourth argument is ignored.
JS_Value* JS_AddObjectIdx(JS_Value* target, int nameId, int typeId, int, JS_Handle handle, JS_Value* object) {
    ScriptValue* t = FromHost(target);
    if (!t || !t->IsBuiltin() || nameId < 0 || nameId >= kNameCount) return nullptr;
    return Guarded<JS_Value*>(nullptr, [&]() -> JS_Value* {
        ScriptValue* found = static_cast<BuiltinObject*>(t)->GetByNameId(nameId);
        auto* collection = dynamic_cast<ArrayObject*>(found);
        if (!collection || collection->TypeIdOf() != 6) {
            Discard(found);
            return nullptr;
        }
        ScriptValue* member = object ? FromHost(object) : CreateHostObject(typeId, handle, nullptr);
        if (!member) return nullptr;
        collection->Append(member);
        return Counted(member);
    });
}

// The handle is borrowed, not counted. A value that nobody holds (refs at most 0, not immortal) is
// parked in LookupAnswer. This keeps it alive, and replacing the previously parked one releases
// that one.
JS_Value* JS_GetObjectByName(JS_Value* object, const char* name) {
    ScriptObject* o = Object(object);
    if (!o || !name) return nullptr;
    return Guarded<JS_Value*>(nullptr, [&] {
        ScriptValue* v = o->Get(name);
        if (v && v->refs <= 0 && !v->immortal) Replace(LookupAnswer(), v);
        return ToHost(v);
    });
}

const char* JS_GetObjectStringValue(JS_Value* object, int index, int byPosition) {
    return Guarded<const char*>(nullptr, [&] { return Text(Lookup(object, index, byPosition)); });
}

JS_Value* JS_GetObjectHandleValue(JS_Value* object, int index, int byPosition) {
    return Guarded<JS_Value*>(nullptr, [&]() -> JS_Value* {
        ScriptValue* v = Lookup(object, index, byPosition);
        // Only objects are handed out, and they are counted; any other value is discarded.
        if (v && v->IsObject()) return Counted(v);
        Discard(v);
        return nullptr;
    });
}

// The value is not discarded here, unlike in Text. The buffer is overwritten by the next call that
// uses it.
const char* JS_GetStringValue(JS_Value* value) {
    ScriptValue* v = FromHost(value);
    if (!v) return nullptr;
    return Guarded<const char*>(nullptr, [&]() -> const char* {
        TextBuffer() = v->ToText();
        return TextBuffer().c_str();
    });
}

}  // extern "C"
