/* A till's host in plain C: loads Zel01900.dll by name (LoadLibraryA and
 * GetProcAddress, no import library), registers its operator dialog, and runs
 * the start of a business day on the printer: the till's start, the four
 * configuration loads and a sale. Then it checks the answers, the dialogs its
 * handler saw and the paper tape.
 *
 *   c_client [FOLDER]
 *
 * FOLDER (default "till", in the current folder) receives the printer's
 * setting and memory: FOLDER\system\IBMFI32.INI is written from the
 * IBMFI32.INI beside the program (the kit's sample) when there is one, with
 * Path set to FOLDER; the driver and the simulated printer are pointed there
 * through ZEL_SYSTEM_DIR. Exits 0 when every check holds, 1 otherwise. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "c_client_requests.h"
#include "zel01900/zel01900_c.h"

typedef int(ZEL_CALL* RunFunction)(const char* request, char** answer);
typedef void(ZEL_CALL* FreeFunction)(char* answer);
typedef void(ZEL_CALL* SetDialogHandlerFunction)(ZelDialogHandler handler, void* context);
typedef const char*(ZEL_CALL* VersionFunction)(void);

static int failures = 0;

static void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs("c_client: FAILED: ", stdout);
  vprintf(format, args);
  fputc('\n', stdout);
  va_end(args);
  ++failures;
}

/* What the host's dialog saw. */
typedef struct {
  int notices;
  int questions;
  int answer; /* what the operator answers to questions */
  char last_text[512];
} Operator;

static int ZEL_CALL OnDialog(void* context, const char* text, int kind, int question) {
  Operator* op = (Operator*)context;
  if (question) {
    ++op->questions;
  } else {
    ++op->notices;
  }
  snprintf(op->last_text, sizeof op->last_text, "%s", text != NULL ? text : "");
  printf("c_client: dialog (kind %d%s): %s\n", kind, question ? ", question" : "", op->last_text);
  return op->answer;
}

static FARPROC Entry(HMODULE library, const char* name) {
  FARPROC entry = GetProcAddress(library, name);
  if (entry == NULL) Fail("Zel01900.dll exports no %s", name);
  return entry;
}

/* The whole file, NUL-terminated, or NULL. */
static char* ReadWhole(const char* path) {
  FILE* file = fopen(path, "rb");
  char* text = NULL;
  long size;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (size = ftell(file)) >= 0 && fseek(file, 0, SEEK_SET) == 0) {
    text = (char*)malloc((size_t)size + 1);
    if (text != NULL) {
      size_t got = fread(text, 1, (size_t)size, file);
      text[got] = '\0';
    }
  }
  fclose(file);
  return text;
}

/* The printer's setting: the sample beside the program, its Path replaced
 * by FOLDER (the vendor library's result folder), or without a sample the
 * keys the printer needs. */
static int WriteIni(const char* program_folder, const char* folder, const char* system) {
  char path[MAX_PATH * 2];
  char* sample;
  FILE* out;
  int path_written = 0;
  snprintf(path, sizeof path, "%s\\IBMFI32.INI", program_folder);
  sample = ReadWhole(path);
  snprintf(path, sizeof path, "%s\\IBMFI32.INI", system);
  out = fopen(path, "wb");
  if (out == NULL) {
    free(sample);
    return 0;
  }
  if (sample == NULL) {
    fputs("[Sistema]\r\nImpressora=1\r\n", out);
  } else {
    char* line = sample;
    printf("c_client: printer setting from %s\\IBMFI32.INI\n", program_folder);
    while (*line != '\0') {
      size_t length = strcspn(line, "\n");
      if (_strnicmp(line, "Path=", 5) == 0) {
        fprintf(out, "Path=%s\\\r\n", folder);
        path_written = 1;
      } else {
        fwrite(line, 1, length, out);
        fputc('\n', out);
      }
      line += length;
      if (*line == '\n') ++line;
    }
  }
  if (!path_written) fprintf(out, "Path=%s\\\r\n", folder);
  free(sample);
  return fclose(out) == 0;
}

/* Runs a request; the answer (owned by the caller, released with Zel_Free)
 * goes to *answer. */
static int Run(RunFunction run, const char* name, const char* request, char** answer) {
  int code = run(request, answer);
  printf("c_client: %s: code %d, %u bytes of answer\n", name, code,
         *answer != NULL ? (unsigned)strlen(*answer) : 0u);
  if (*answer == NULL) Fail("%s: no answer", name);
  return code;
}

/* The part of a dialog's text that appears as it is in the JSON answer (up
 * to the first character JSON escapes). */
static int AnswerHasText(const char* answer, const char* text) {
  char part[64];
  size_t n = 0;
  while (n + 1 < sizeof part && text[n] != '\0' && text[n] != '"' && text[n] != '\\' &&
         (unsigned char)text[n] >= 0x20) {
    part[n] = text[n];
    ++n;
  }
  part[n] = '\0';
  return n > 0 && strstr(answer, part) != NULL;
}

int main(int argc, char** argv) {
  char folder[MAX_PATH], system[MAX_PATH + 16], menu[MAX_PATH + 16], program[MAX_PATH];
  char* slash;
  HMODULE library;
  RunFunction run;
  FreeFunction release;
  SetDialogHandlerFunction set_dialog_handler;
  VersionFunction version;
  Operator op;
  char* answer = NULL;
  int code;

  DWORD length = GetFullPathNameA(argc > 1 ? argv[1] : "till", sizeof folder, folder, NULL);
  if (length == 0 || length >= sizeof folder) {
    Fail("no folder");
    return 1;
  }
  snprintf(system, sizeof system, "%s\\system", folder);
  snprintf(menu, sizeof menu, "%s\\MenuFiscal", folder);
  CreateDirectoryA(folder, NULL);
  CreateDirectoryA(system, NULL);
  CreateDirectoryA(menu, NULL);
  length = GetModuleFileNameA(NULL, program, sizeof program);
  if (length == 0 || length >= sizeof program || (slash = strrchr(program, '\\')) == NULL) {
    Fail("no program folder");
    return 1;
  }
  *slash = '\0';
  if (!WriteIni(program, folder, system)) {
    Fail("cannot write %s\\IBMFI32.INI", system);
    return 1;
  }
  SetEnvironmentVariableA("ZEL_SYSTEM_DIR", system);
  SetEnvironmentVariableA("ZEL_MENUFISCAL_DIR", menu);

  library = LoadLibraryA("Zel01900.dll");
  if (library == NULL) {
    Fail("LoadLibraryA(\"Zel01900.dll\"): error %lu", (unsigned long)GetLastError());
    return 1;
  }
  run = (RunFunction)(void (*)(void))Entry(library, "Zel_Run");
  release = (FreeFunction)(void (*)(void))Entry(library, "Zel_Free");
  set_dialog_handler = (SetDialogHandlerFunction)(void (*)(void))Entry(library, "Zel_SetDialogHandler");
  version = (VersionFunction)(void (*)(void))Entry(library, "Zel_Version");
  if (failures > 0) return 1;

  printf("c_client: Zel01900.dll %s\n", version());
  if (strcmp(version(), ZEL_EXPECTED_VERSION) != 0) {
    Fail("version %s, expected %s", version(), ZEL_EXPECTED_VERSION);
  }

  memset(&op, 0, sizeof op);
  set_dialog_handler(&OnDialog, &op);

  /* The till's start, the configuration and a receipt with its sale. */
  code = Run(run, "sale", kSaleRequest, &answer);
  if (code != ZEL_OK) Fail("sale: code %d: %.2000s", code, answer != NULL ? answer : "");
  if (answer != NULL) {
    const char* closing = strstr(answer, "\"call\":\"FechaCupom\"");
    const char* end = closing != NULL ? strstr(closing, "\"step\":") : NULL;
    const char* result = closing != NULL ? strstr(closing, "\"result\":true") : NULL;
    if (answer[0] != '[') Fail("sale: the answer is not the list of the steps' lines");
    if (strstr(answer, "\"exception\"") != NULL) Fail("sale: a step raised: %.2000s", answer);
    if (closing == NULL || result == NULL || (end != NULL && result > end)) {
      Fail("sale: the receipt was not closed: %.2000s", answer);
    }
  }
  release(answer);
  answer = NULL;

  /* Selling with no receipt open: the driver tells the operator through the
   * handler, and the step's line reports the same dialog. */
  memset(&op, 0, sizeof op);
  code = Run(run, "sale without a receipt", kItemRequest, &answer);
  if (code != ZEL_OK) Fail("sale without a receipt: code %d", code);
  if (op.notices == 0) Fail("sale without a receipt: the operator was not told");
  if (answer != NULL) {
    if (strstr(answer, "\"result\":false") == NULL) Fail("sale without a receipt: %s", answer);
    if (op.notices > 0 && !AnswerHasText(answer, op.last_text)) {
      Fail("sale without a receipt: the dialog \"%s\" is not in the answer %s", op.last_text, answer);
    }
  }
  release(answer);
  answer = NULL;

  /* The product report asks before it prints; the handler's yes comes back
   * as the report closed. */
  memset(&op, 0, sizeof op);
  op.answer = 1;
  code = Run(run, "product report", kReportRequest, &answer);
  if (code != ZEL_OK) Fail("product report: code %d", code);
  if (op.questions != 1) Fail("product report: %d questions, expected 1", op.questions);
  if (answer != NULL && strstr(answer, "\"answer\":true") == NULL) {
    Fail("product report: the operator's yes is not in the answer %s", answer);
  }
  release(answer);
  answer = NULL;

  /* The paper tape of the simulated printer: its default file in the system
   * folder (the sample names no other). */
  {
    char path[MAX_PATH * 2];
    char* tape;
    snprintf(path, sizeof path, "%s\\IBMFI32_BOBINA.TXT", system);
    tape = ReadWhole(path);
    if (tape == NULL) {
      Fail("no paper tape at %s", path);
    } else {
      if (strstr(tape, "CUPOM FISCAL") == NULL) Fail("the tape has no CUPOM FISCAL");
      if (strstr(tape, kFirstItem) == NULL) Fail("the tape has no item %s", kFirstItem);
      free(tape);
    }
  }

  set_dialog_handler(NULL, NULL);
  /* Null is allowed. */
  release(NULL);
  if (failures > 0) {
    printf("c_client: %d checks failed\n", failures);
    return 1;
  }
  printf("c_client: ok\n");
  return 0;
}
