/* The driver as a plain C library, for hosts in any language (Delphi,
 * Lazarus, C#, Java, Python, VB, C).
 *
 * The driver library (Zel01900.dll on Windows, libzel01900.so elsewhere)
 * exports these functions under their own names, undecorated. On 32-bit
 * Windows they are __stdcall, as fiscal-printer DLLs are; elsewhere they use
 * the platform's C calling convention.
 *
 * A request is UTF-8 JSON in the encoding of `ecf run` and `ecf serve`:
 *
 *   one step              {"call": "AbreCupom", "args": ["", "", ""]}
 *   a list of steps       [{"call": ...}, {"call": ...}]
 *   steps with answers    {"steps": [...], "answers": [true, false]}
 *
 * The answer is UTF-8 JSON: for one step its output line
 * {"step", "call", "result", "args", "dialogs"} (and "exception" when the
 * driver raised one); for a list, the list of lines; for a request that
 * cannot run, {"error": "..."}. `ecf help OPERATION` documents each
 * operation's arguments.
 *
 * Every step of a request is checked (operation, argument count and kinds)
 * before any runs: a malformed request prints nothing.
 *
 * Calls are serialised: there is one printer, and it runs one command at a
 * time. A call made while another thread's call runs waits for it.
 *
 * Nothing thrown inside the driver crosses this boundary: whatever goes
 * wrong comes back as a return code and an error in the answer.
 */
#ifndef ZEL01900_C_H
#define ZEL01900_C_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define ZEL_CALL __stdcall
#else
#define ZEL_CALL
#endif

#if defined(_WIN32) && defined(ZEL_C_BUILDING)
#define ZEL_C_API __declspec(dllexport)
#elif defined(_WIN32)
#define ZEL_C_API __declspec(dllimport)
#elif defined(ZEL_C_BUILDING)
#define ZEL_C_API __attribute__((visibility("default")))
#else
#define ZEL_C_API
#endif

/* Return codes of Zel_Run. */
#define ZEL_OK 0              /* every step ran; see each line's "result" */
#define ZEL_STEP_RAISED 1     /* every step ran, and at least one raised an
                                 exception (the line's "exception"), as a call
                                 before StartImpFiscal does */
#define ZEL_BAD_REQUEST (-1)  /* not JSON, malformed, or an argument of the
                                 wrong count or kind: nothing ran */
#define ZEL_UNKNOWN_OPERATION (-2) /* a step names no operation: nothing ran */
#define ZEL_TOO_LARGE (-3)    /* a null request, or one larger than 1 MiB or
                                 nested deeper than 64 levels: nothing ran */
#define ZEL_FAILED (-4)       /* a failure inside the driver stopped the
                                 request; "steps" holds the lines that ran */

/* Runs `request` (UTF-8 JSON, NUL-terminated) and sets `*answer` to the
 * answer (UTF-8 JSON, NUL-terminated), which the caller releases with
 * Zel_Free. Returns one of the codes above. `answer` may be null when the
 * caller wants only the code. */
ZEL_C_API int ZEL_CALL Zel_Run(const char* request, char** answer);

/* Releases an answer of Zel_Run. Null is allowed. */
ZEL_C_API void ZEL_CALL Zel_Free(char* answer);

/* The operator's dialog: `text` (UTF-8) to show; `kind` 0 information,
 * 1 warning, 3 error; `question` nonzero for a yes/no question. For a
 * question, return nonzero for yes and 0 for no; for a notice the result is
 * not used. `context` is what the host registered with the handler. The
 * handler is called on the thread that called Zel_Run, inside that call. */
typedef int(ZEL_CALL* ZelDialogHandler)(void* context, const char* text, int kind, int question);

/* Registers the host's dialog handler (null removes it). Without a handler
 * every question is answered no; either way, every dialog is reported in the
 * step's "dialogs". */
ZEL_C_API void ZEL_CALL Zel_SetDialogHandler(ZelDialogHandler handler, void* context);

/* The driver's version, "MAJOR.MINOR.PATCH" (static text, not released). */
ZEL_C_API const char* ZEL_CALL Zel_Version(void);

#ifdef __cplusplus
}
#endif

#endif /* ZEL01900_C_H */
