"""The Zel01900 fiscal-printer driver from Python, through its plain C
interface (zel01900_c.h), with nothing but the standard library's ctypes.

    from zel01900 import Driver

    driver = Driver()                      # or Driver("/opt/pdv/libzel01900.so")
    driver.set_dialog_handler(lambda text, kind, question: question and ask(text))
    code, answer = driver.run({"call": "StartImpFiscal", "args": [{"params": {...}}]})

A request is a step {"call": ..., "args": [...]}, a list of steps, or
{"steps": [...], "answers": [...]}, in the encoding of `ecf run`; the answer
is the parsed JSON the driver gives back (one line per step, or
{"error": ...} for a request that cannot run). Texts travel as UTF-8.

There is one printer: the driver runs one call at a time, whatever thread
makes it, and the dialog handler is one for the whole process.
"""

import ctypes
import json
import struct
import sys
import threading

__all__ = [
    "Driver",
    "ZEL_OK",
    "ZEL_STEP_RAISED",
    "ZEL_BAD_REQUEST",
    "ZEL_UNKNOWN_OPERATION",
    "ZEL_TOO_LARGE",
    "ZEL_FAILED",
    "DIALOG_INFORMATION",
    "DIALOG_WARNING",
    "DIALOG_ERROR",
]

# Return codes of run().
ZEL_OK = 0  # every step ran; see each line's "result"
ZEL_STEP_RAISED = 1  # every step ran, and at least one raised (its line's "exception")
ZEL_BAD_REQUEST = -1  # not JSON, malformed, or an argument of the wrong count or kind
ZEL_UNKNOWN_OPERATION = -2  # a step names no operation
ZEL_TOO_LARGE = -3  # larger than 1 MiB or nested deeper than 64 levels
ZEL_FAILED = -4  # a failure inside the driver stopped the request

# Kinds of the operator's dialogs.
DIALOG_INFORMATION = 0
DIALOG_WARNING = 1
DIALOG_ERROR = 3

# The entry points are __stdcall on 32-bit Windows, the C convention elsewhere.
_WINDOWS = sys.platform == "win32"
_STDCALL = _WINDOWS and struct.calcsize("P") == 4
_FUNCTYPE = ctypes.WINFUNCTYPE if _STDCALL else ctypes.CFUNCTYPE

if _WINDOWS:
    DEFAULT_LIBRARY = "Zel01900.dll"
elif sys.platform == "darwin":
    DEFAULT_LIBRARY = "libzel01900.dylib"
else:
    DEFAULT_LIBRARY = "libzel01900.so"

# int handler(void* context, const char* text, int kind, int question)
_DialogHandler = _FUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int,
                           ctypes.c_int)


class Driver:
    """The driver library, loaded from `path` (default: the platform's name
    for it, found by the system's library search)."""

    # The registered handler is the process's, whichever Driver registered it:
    # it is kept here, on the class, for as long as the driver may call it.
    _handler = None
    # What the handler raised, per thread: the handler runs on the thread that
    # called run().
    _raised = threading.local()

    def __init__(self, path=None):
        loader = ctypes.WinDLL if _STDCALL else ctypes.CDLL
        self._library = loader(path or DEFAULT_LIBRARY)
        lib = self._library
        lib.Zel_Run.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]
        lib.Zel_Run.restype = ctypes.c_int
        lib.Zel_Free.argtypes = [ctypes.c_void_p]
        lib.Zel_Free.restype = None
        lib.Zel_SetDialogHandler.argtypes = [_DialogHandler, ctypes.c_void_p]
        lib.Zel_SetDialogHandler.restype = None
        lib.Zel_Version.argtypes = []
        lib.Zel_Version.restype = ctypes.c_char_p

    def version(self):
        """The driver's version, "MAJOR.MINOR.PATCH"."""
        return self._library.Zel_Version().decode("ascii")

    def run(self, request):
        """Runs `request` (a dict or list, or its JSON as str or UTF-8 bytes)
        and returns (code, answer): the return code (ZEL_OK, ...) and the
        parsed JSON answer (None only when the driver had no memory left for
        one). An exception raised by the dialog handler while the request ran
        is raised again here, after the request ended (the driver took the
        dialog as answered no)."""
        if isinstance(request, (bytes, bytearray)):
            text = bytes(request)
        elif isinstance(request, str):
            text = request.encode("utf-8")
        else:
            text = json.dumps(request, ensure_ascii=False).encode("utf-8")
        answer = ctypes.c_void_p()
        Driver._raised.error = None
        code = self._library.Zel_Run(text, ctypes.byref(answer))
        try:
            body = None
            if answer.value:
                body = json.loads(ctypes.string_at(answer.value).decode("utf-8"))
        finally:
            self._library.Zel_Free(answer)
        error, Driver._raised.error = getattr(Driver._raised, "error", None), None
        if error is not None:
            raise error
        return code, body

    def set_dialog_handler(self, handler):
        """Registers `handler(text, kind, question) -> bool` as the operator's
        dialog: `text` (str) to show, `kind` DIALOG_INFORMATION, _WARNING or
        _ERROR, `question` True for a yes/no question, whose answer is the
        handler's result (a notice's result is not used). None removes it;
        without a handler every question is answered no. The handler runs on
        the thread that called run(), inside that call."""
        if handler is None:
            self._library.Zel_SetDialogHandler(_DialogHandler(), None)
            Driver._handler = None
            return

        def call(_context, text, kind, question):
            try:
                said = handler(text.decode("utf-8", "replace"), kind, bool(question))
                return 1 if question and said else 0
            except BaseException as error:  # the driver cannot take it: run() raises it
                if getattr(Driver._raised, "error", None) is None:
                    Driver._raised.error = error
                return 0

        callback = _DialogHandler(call)
        self._library.Zel_SetDialogHandler(callback, None)
        Driver._handler = callback
