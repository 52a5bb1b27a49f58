/* QVNJS32: a small script interpreter with a browser-style object model, behind 17 C functions.
 *
 * Threads: the library keeps global state and is single-threaded; call it from one thread only.
 *
 * Handles are opaque pointers; host handles are 32-bit numbers chosen by the host.
 *
 * References: JS_CreateObject, JS_NewInstance, JS_LoadEventHandler, JS_AddObjectIdx and
 * JS_GetObjectHandleValue hand out one reference, which the host gives back with JS_DeleteObject.
 * JS_GetObjectByName hands out none: its handle is borrowed, valid while the script holds the value (a
 * value made only for the answer stays valid until the next JS_GetObjectByName or JS_Destroy). Values
 * the host returns from JS_GetObjectCallback and JS_HostMethodCallback stay the host's: the library
 * keeps no reference on them beyond the evaluation that uses them, so the host holds one of its own.
 *
 * Texts: a text from JS_Evaluate stays valid until JS_Destroy, also when its context is deleted
 * meanwhile; the text of a number result is the exception: it is shared by all number results and
 * overwritten by the next one. Each distinct text is kept once. Texts from
 * JS_GetObjectStringValue and JS_GetStringValue stay valid until the next call of either. Texts the
 * library passes to a callback are valid during that call; texts the host returns from a callback
 * (a property text, a prompt answer, the answer of a property write) are copied at once, so the host
 * may reuse their memory as soon as the callback returns.
 *
 * Slices: JS_Evaluate runs a bounded slice of work (8000 steps; long string work counts by its bytes)
 * and returns JS_SUSPENDED when the slice is used up: call it again to go on. Every loop, however
 * empty, and every string built past 16 MiB (a run-time error) keep a slice bounded. split, join, sort
 * and reverse count their elements and pieces and go on in the next slice; values freed in bulk are
 * destroyed a share of each slice at a time (the rest when the library is destroyed).
 *
 * Calls from inside a callback:
 * - JS_Evaluate of the context that is running returns JS_SUSPENDED without doing anything; another
 *   context runs normally, and its evaluation is finished before the callback returns.
 * - While alert, confirm or prompt (native ids 1000, 1004, 1007) is inside the host method callback,
 *   every JS_Evaluate returns JS_SUSPENDED.
 * - JS_DeleteEvalContext of the running context is deferred until its JS_Evaluate returns (which then
 *   hands out no text).
 * - JS_Init and JS_Destroy are refused while any library call is running (JS_Init returns null,
 *   JS_Destroy does nothing); call them only from outside the library.
 * - Everything else may be called.
 */
#ifndef QVNJS32_H
#define QVNJS32_H

#include <stddef.h>
#include <stdint.h>

#if defined(QVNJS32_BUILD)
#define QVNJS32_API __attribute__((visibility("default")))
#else
#define QVNJS32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct JS_Value JS_Value;
typedef struct JS_Script JS_Script;
typedef struct JS_Context JS_Context;
typedef int32_t JS_Handle;

/* Result codes. */
enum {
    JS_NEED_MORE = 700,      /* the chunk ended inside a token or statement; more text follows */
    JS_SYNTAX_ERROR = 1000,  /* reported through the error callback */
    JS_RUN_ERROR = 1001,     /* reported through the error callback; the evaluation stops */
    JS_PARSED = 1111,        /* the text loaded so far is complete */
    JS_SUSPENDED = 1234,     /* step budget used up, context busy or a modal method running: call again */
    JS_DONE = 1789,          /* finished; the last value is not a Boolean */
    JS_NULL_HANDLE = 5555,
    JS_DONE_TRUE = 7777,     /* finished; the last value is true */
    JS_DONE_FALSE = 9000     /* finished; the last value is false */
};

/* Property read: 0 = text in *text, 1 = integer in *number, 2 = Boolean in *flag, other = null.
 * Name id 65535 asks for the object's element name. */
typedef int (*JS_GetPropertyCallback)(JS_Handle handle, int nameId, int typeId, char** text, int* number,
                                      int* flag);
/* Object-valued property read: a value the host holds a reference on, or null. */
typedef JS_Value* (*JS_GetObjectCallback)(JS_Handle handle, int nameId, int typeId);
/* Property write: text or value (the other is null) and the assignment operator token. */
typedef const char* (*JS_SetPropertyCallback)(JS_Handle handle, int nameId, int typeId, const char* text,
                                              JS_Value* value, int opToken);
/* Host method: `handle` is the receiver's host handle (the window's for the window methods and
 * new Image); `second` is the same window for those, the document's window for document methods, the
 * global window for history.go (1109), else 0.
 * `arguments` is the call's arguments object (argument n at position n, JS_GetObjectStringValue(arguments,
 * n, 1)), valid during the call. Both out words start at 0. What the library does with the answer:
 * - 1004 confirm: a word, non-zero is true.
 * - 1007 prompt: *out1 may point to a text (copied at once) that becomes the result; else as below.
 * - 1009 setTimeout: the result is the number in *out2; the answer is ignored.
 * - 500 (the window's `closed`): a word, 0 means closed.
 * - every other id (window 1000-1008, document 1017-1021, form, element, location and history
 *   methods, 2027 new Image): the answer is a JS_Value* or 0 (no value). The host keeps its reference
 *   on such a value (see References above). */
typedef intptr_t (*JS_HostMethodCallback)(JS_Handle handle, JS_Handle second, int nativeId,
                                          JS_Value* arguments, intptr_t* out1, intptr_t* out2);
/* Memory for the nodes of a unit with host data; the library never frees it. */
typedef void* (*JS_AllocCallback)(void* hostData, size_t size);
/* Error report: handle 0 and code 1000 with a source excerpt, or the global's handle, 1001 and the
 * failing expression. */
typedef void (*JS_ErrorCallback)(JS_Handle handle, int code, const char* text);

QVNJS32_API void* JS_Init(JS_GetPropertyCallback getProperty, JS_GetObjectCallback getObject,
                          JS_SetPropertyCallback setProperty, JS_HostMethodCallback hostMethod,
                          JS_AllocCallback alloc, JS_ErrorCallback error);
QVNJS32_API void JS_Destroy(void);

QVNJS32_API JS_Script* JS_CreateScript(void* hostData);
/* Parses [*cursor, end) into the unit. With `more` set it returns JS_NEED_MORE after every piece (or
 * JS_SYNTAX_ERROR), with *cursor at the first byte not taken (the start of an unfinished token): pass
 * the text from there, extended by the next piece, in the next call, and clear `more` with the last
 * piece, which returns JS_PARSED or JS_SYNTAX_ERROR. A unit that reported a syntax error takes no more
 * text: delete it. */
QVNJS32_API int JS_LoadScript(JS_Script* unit, const char** cursor, const char* end, int more);
QVNJS32_API void JS_DeleteScript(JS_Script* unit);
QVNJS32_API JS_Value* JS_LoadEventHandler(int handlerId, const char* text, int length, JS_Value* owner);

QVNJS32_API JS_Context* JS_CreateEvalContext(JS_Value* global, JS_Script* unit, JS_Value* function,
                                             JS_Value* thisObject);
QVNJS32_API void JS_DeleteEvalContext(JS_Context* context);
/* Runs one slice; *result gets the last value's text (or null) when the evaluation ends. */
QVNJS32_API int JS_Evaluate(JS_Context* context, const char** result);

QVNJS32_API JS_Value* JS_CreateObject(int typeId, JS_Handle handle, JS_Value* parent);
QVNJS32_API void JS_DeleteObject(JS_Value* value);
QVNJS32_API JS_Value* JS_NewInstance(JS_Value* value);
QVNJS32_API JS_Value* JS_AddObjectIdx(JS_Value* target, int nameId, int typeId, int ignored, JS_Handle handle,
                                      JS_Value* object);
/* Borrowed: do not pass the handle to JS_DeleteObject (take a reference with JS_NewInstance to keep it). */
QVNJS32_API JS_Value* JS_GetObjectByName(JS_Value* object, const char* name);
QVNJS32_API const char* JS_GetObjectStringValue(JS_Value* object, int index, int byPosition);
QVNJS32_API JS_Value* JS_GetObjectHandleValue(JS_Value* object, int index, int byPosition);
QVNJS32_API const char* JS_GetStringValue(JS_Value* value);

#ifdef __cplusplus
}
#endif

#endif
