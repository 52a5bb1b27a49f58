/* QVNJS32: a small script interpreter with a browser-style object model, behind 17 C functions.
 *
 * The library keeps global state and is single-threaded: call it from one thread only. Re-entry from a
 * callback is refused, not serialised (JS_Evaluate then returns JS_SUSPENDED).
 *
 * Handles are opaque pointers. Values created for the host (JS_CreateObject, JS_NewInstance,
 * JS_LoadEventHandler, JS_GetObjectByName, JS_AddObjectIdx, JS_GetObjectHandleValue) carry one reference
 * that the host gives back with JS_DeleteObject. Texts returned by JS_Evaluate stay valid until the next
 * JS_Evaluate or JS_DeleteEvalContext of that context; texts from JS_GetObjectStringValue and
 * JS_GetStringValue until the next call of either. Host handles are 32-bit numbers chosen by the host.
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
/* Host method: the answer is a value or a word, by native id; two out words start at 0. */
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
QVNJS32_API int JS_LoadScript(JS_Script* unit, const char** cursor, const char* end, int more);
QVNJS32_API void JS_DeleteScript(JS_Script* unit);
QVNJS32_API JS_Value* JS_LoadEventHandler(int handlerId, const char* text, int length, JS_Value* owner);

QVNJS32_API JS_Context* JS_CreateEvalContext(JS_Value* global, JS_Script* unit, JS_Value* function,
                                             JS_Value* thisObject);
QVNJS32_API void JS_DeleteEvalContext(JS_Context* context);
QVNJS32_API int JS_Evaluate(JS_Context* context, const char** result);

QVNJS32_API JS_Value* JS_CreateObject(int typeId, JS_Handle handle, JS_Value* parent);
QVNJS32_API void JS_DeleteObject(JS_Value* value);
QVNJS32_API JS_Value* JS_NewInstance(JS_Value* value);
QVNJS32_API JS_Value* JS_AddObjectIdx(JS_Value* target, int nameId, int typeId, int ignored, JS_Handle handle,
                                      JS_Value* object);
QVNJS32_API JS_Value* JS_GetObjectByName(JS_Value* object, const char* name);
QVNJS32_API const char* JS_GetObjectStringValue(JS_Value* object, int index, int byPosition);
QVNJS32_API JS_Value* JS_GetObjectHandleValue(JS_Value* object, int index, int byPosition);
QVNJS32_API const char* JS_GetStringValue(JS_Value* value);

#ifdef __cplusplus
}
#endif

#endif
