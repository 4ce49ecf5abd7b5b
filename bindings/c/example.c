/* A host in C: links the driver (libzel01900.so, Zel01900.dll), shows the
 * operator's dialogs on the terminal, and sells one item paid by cash: the
 * till's start, the receipt's opening, the item and the closing, in one
 * request. Prints the driver's answer; the exit status is 0 when every step
 * ran.
 *
 * The driver finds IBMFI32.INI in its system folder (ZEL_SYSTEM_DIR on
 * POSIX) and writes its debug log in the host's folder (ZEL_HOST_DIR). */
#include <stdio.h>

#include "zel01900/zel01900_c.h"

/* The sale, in the JSON encoding of `ecf run`: each step names an operation
 * and gives its arguments in order. The closing takes its 55 positional
 * values (1 the footer message, 2 the colour scheme, 7 the change, 13 the
 * sale's cash movements, 14 the payment types, 22 and 23 the operator) and
 * fills the four-element result array. */
static const char kSale[] =
    "{\"steps\": ["
    "{\"call\": \"StartImpFiscal\", \"args\": [{\"params\": {\"CDFILIAL\": \"0001\","
    " \"CDCAIXA\": \"001\", \"ESQUEMA\": \"002\", \"ESQUEMACOR\": \"002\","
    " \"BOUTILTAA\": false}}]},"
    "{\"call\": \"AbreCupom\", \"args\": [{\"params\": {\"ESQUEMACOR\": \"002\"}}]},"
    "{\"call\": \"VendaItem\", \"args\": [{\"params\": {\"ESQUEMACOR\": \"002\","
    " \"CDARVPROD\": \"7891000100103\", \"NMPROD\": \"ARROZ TIPO 1 5KG\", \"CDALIQ\": \"01\","
    " \"QTDE\": 2.0, \"VALOR\": 10.0, \"UNIDADE\": \"UN\"}}]},"
    "{\"call\": \"FechaCupom\", \"args\": [{\"array\": ["
    " null, \"OBRIGADO PELA PREFERENCIA\", \"002\", null, false, true, 0.0, 5.0, 0.0, \"N\","
    " null, false, null,"
    " {\"table\": {\"fields\": ["
    "   {\"name\": \"CDFILIAL\", \"type\": \"string\", \"size\": 4},"
    "   {\"name\": \"IDTIPOMOVIVE\", \"type\": \"string\", \"size\": 1},"
    "   {\"name\": \"CDTIPORECE\", \"type\": \"string\", \"size\": 3},"
    "   {\"name\": \"NMTIPORECE\", \"type\": \"string\", \"size\": 40},"
    "   {\"name\": \"IDTIPORECE\", \"type\": \"string\", \"size\": 1},"
    "   {\"name\": \"CDTIPOTROCO\", \"type\": \"string\", \"size\": 3},"
    "   {\"name\": \"NRORDTROCO\", \"type\": \"string\", \"size\": 3},"
    "   {\"name\": \"CDCLIENTE\", \"type\": \"string\", \"size\": 20},"
    "   {\"name\": \"CDCONSUMIDOR\", \"type\": \"string\", \"size\": 20},"
    "   {\"name\": \"DSIMPFISCAL\", \"type\": \"string\", \"size\": 20},"
    "   {\"name\": \"CDFPIMPFIS\", \"type\": \"string\", \"size\": 2},"
    "   {\"name\": \"NRCARTBANCO\", \"type\": \"string\", \"size\": 20},"
    "   {\"name\": \"CDNSUHOSTTEF\", \"type\": \"string\", \"size\": 20},"
    "   {\"name\": \"CDBANCARTCR\", \"type\": \"string\", \"size\": 20},"
    "   {\"name\": \"CDTIPORECEORIG\", \"type\": \"string\", \"size\": 3},"
    "   {\"name\": \"VRMOVIVEND\", \"type\": \"float\"},"
    "   {\"name\": \"VRMOVIVEOUT\", \"type\": \"float\"},"
    "   {\"name\": \"VRCOTINDOUT\", \"type\": \"float\"},"
    "   {\"name\": \"DTHRINCMOV\", \"type\": \"datetime\"},"
    "   {\"name\": \"DTMOVIMCAIXA\", \"type\": \"datetime\"}],"
    "  \"rows\": [[\"0001\", \"E\", \"001\", \"\", \"\", \"\", \"001\", \"\", \"\", \"\", \"\","
    "            \"\", \"\", \"\", \"\", 25.0, null, null, \"2026-12-10T10:00:00\", null]]}},"
    " {\"table\": {\"fields\": ["
    "   {\"name\": \"CDTIPORECE\", \"type\": \"string\", \"size\": 3},"
    "   {\"name\": \"NMTIPORECE\", \"type\": \"string\", \"size\": 40},"
    "   {\"name\": \"IDTIPORECE\", \"type\": \"string\", \"size\": 1}],"
    "  \"rows\": [[\"001\", \"Dinheiro\", \"1\"]]}},"
    " null, null, null, null, null, null, null, \"7\", \"ANA\", null, null, null, \"0\", null,"
    " null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,"
    " null, null, null, null, null, null, null, null, null, null, null]},"
    " {\"list\": []}, {\"array\": [null, null, null, null]}]}"
    "]}";

/* The operator's dialog, shown on the stream registered as the handler's
 * context. A till would ask its operator; this one agrees to every
 * question. */
static int ZEL_CALL ShowDialog(void* context, const char* text, int kind, int question) {
  FILE* screen = (FILE*)context;
  fprintf(screen, "[%s] %s%s\n", kind == 3 ? "error" : kind == 1 ? "warning" : "information",
          text, question ? " (answered yes)" : "");
  return question ? 1 : 0;
}

int main(void) {
  char* answer = NULL;
  int code;

  printf("driver %s\n", Zel_Version());
  Zel_SetDialogHandler(&ShowDialog, stdout);
  code = Zel_Run(kSale, &answer);
  printf("code %d\n%s\n", code, answer != NULL ? answer : "(no answer)");
  Zel_Free(answer);
  Zel_SetDialogHandler(NULL, NULL);
  return code == ZEL_OK ? 0 : 1;
}
