// The documented table, driver core and printer configuration: start and
// stop, return analysis, debug log and helpers, port, status and identity,
// and the configuration loads.
#include "calls/operation_docs.h"
#include "calls/operation_docs_helpers.h"

namespace ecf {
namespace {

using docs::In;
using docs::Out;

// Builds the entry for the colour-scheme argument that most operations take, so every such
// argument shares one meaning whatever its name ("stEsquema", "esquema", "Esquema"). Its kind is
// "text", a scalar kind. CheckArgsAgainstDoc skips scalar kinds, so this entry shapes the help
// texts and messages, while the invoker checks the value by its C++ type.
ArgDoc Scheme(std::string name) {
  // The colour-scheme code in the meaning, like every other example value in these texts, is
  // written with escaped quotes inside an ordinary literal. The raw-string examples further down
  // need no escaping.
  return In(std::move(name), "text",
            "The host's colour scheme code (\"002\"); only handed to the return analysis and to "
            "the operator's dialogs.");
}
// The kind is passed through rather than fixed, so an unused parameter is still documented as what
// the host must write in its position. The callers below use "integer" and "text". The table needs
// one entry per function parameter, so a parameter the driver ignores still takes a slot. That is
// why the examples fill it with 0 or "".
ArgDoc Unused(std::string name, std::string kind) {
  // Only name and kind vary between callers. The shared meaning makes every ignored parameter read
  // the same in `ecf help` and the generated docs.
  return In(std::move(name), std::move(kind),
            "Part of the host's uniform interface; not used by this driver.");
}
// Builds a "params" argument. With `open_keys` left false, CheckArgsAgainstDoc refuses any key not
// in `keys`, matching names without regard to case. So {"esquema": "002"} passes where ESQUEMA is
// documented, and {"FOO": 1} raises an "unknown key" CallError. VerificaSerialImp passes an empty
// key list with `open_keys` true, so every key passes. An empty list with false would refuse every
// key.
ArgDoc Bundle(std::string name, std::string direction, std::string meaning,
              std::vector<KeyDoc> keys, bool open_keys = false) {
  // The braces follow ArgDoc's field order: name, kind, direction, meaning, elements, keys,
  // open_keys. Reordering ArgDoc's fields would silently misplace these values. `elements` is
  // empty because a bundle has no positional elements, and the array checks in CheckArgsAgainstDoc
  // only apply to the "array" kind.
  return ArgDoc{std::move(name), "params", std::move(direction), std::move(meaning), {},
                std::move(keys), open_keys};
}

// The keys of the till's start bundle, which StartImpFiscal hands on to
// AbrePorta.
std::vector<KeyDoc> StartKeys() {
  // Returned by value, so StartImpFiscal and AbrePorta each hold their own copy of the same list.
  // A bundle accepted by one is therefore accepted by the other. Every key is "text" except
  // BOUTILTAA, which is "boolean", so {"BOUTILTAA": "N"} is refused with "expected true or false".
  // A null text key passes, because ValueFitsKind counts null as a text.
  return {
      {"CDFILIAL", "text", "The branch code (\"0001\")."},
      {"CDCAIXA", "text", "The cash register's code (\"001\")."},
      {"NRSERIEIMP", "text", "The printer's serial number, as the host's register knows it."},
      {"ESQUEMA", "text", "The host's colour scheme code."},
      {"CDPORTAIMPFIS", "text", "The printer's port (\"COM1\")."},
      {"BOUTILTAA", "boolean",
       "True on a self-service terminal: the operator's dialogs are then off (boNUtilTaa is its "
       "negation) and messages only gathered for the host (MENSAGEMTAA)."},
      {"ESQUEMACOR", "text", "The colour scheme for the port opening's dialogs (AbrePorta)."},
      {"PORTAIMPFIS", "text",
       "The printer's port as AbrePorta reads it; the vendor library takes its port from its "
       "own configuration."},
  };
}

// JSON text holding one whole argument. The examples of StartImpFiscal and AbrePorta wrap it as
// "[" + kStartBundle + "]" to make a one-argument list. It carries every key of StartKeys, so the
// examples pass the key checks. Its values are the same as the start step of kExampleSetUp, so
// running either example after the set-up starts with an unchanged bundle.
const char* const kStartBundle =
    R"({"params": {"CDFILIAL": "0001", "CDCAIXA": "001", "NRSERIEIMP": "IB010900000000000001",
    "ESQUEMA": "002", "CDPORTAIMPFIS": "COM1", "BOUTILTAA": false, "ESQUEMACOR": "002",
    "PORTAIMPFIS": "COM1"}})";

// Builds a one-step example. `args` must already be a JSON array as text, and `call` is pasted
// unescaped, which is enough for the plain names used here. Example("FechaPorta", "[]") gives
// [{"call": "FechaPorta", "args": []}]. Examples that need earlier steps, such as StopImpFiscal
// after FechaPorta, are written out in full instead.
std::string Example(const std::string& call, const std::string& args) {
  // Nothing is parsed here. A malformed `args` text is only noticed when the example text is
  // parsed as JSON.
  return "[{\"call\": \"" + call + "\", \"args\": " + args + "}]";
}

}  // namespace

// Returns a fresh vector on each call. OperationDocs calls it once, inside its static initializer,
// and moves the entries out, so the building cost is paid once per process. The order here is the
// order these operations keep within OperationDocs. FindOperationDoc indexes by name and keeps the
// first entry when a name repeats.
std::vector<OperationDoc> CoreOperationDocs() {
  // Each entry's `family` is copied from one of these five locals, so all entries of a family
  // carry exactly the same text. A family name typed out by hand in one entry could differ by a
  // letter and no longer match its neighbours.
  const std::string start = "Start and stop";
  const std::string analysis = "Return analysis";
  const std::string helpers = "Debug log and helpers";
  const std::string port = "Port, status and identity";
  const std::string loads = "Configuration loads";
  // Each brace group fills OperationDoc in field order: name, family, summary, details, args,
  // result, example. The header requires `args` to have one entry per parameter of the invoker's
  // function, in order, so adding or removing a parameter there means editing the matching list
  // here. Non-ASCII letters are written as single-byte escapes because these texts are
  // Windows-1252. In CarregaTotalizador the final table is null in the example;
  // CheckArgsAgainstDoc lets a null table through and leaves the decision to the invoker.
  // VerificaData's "date" argument is a scalar kind, so its {"date": ...} value is checked by the
  // invoker, not by the doc checks.
  return {
      {"StartImpFiscal",
       start,
       "Starts the driver: loads the vendor library, binds its entry points and opens the port.",
       "Call it once before anything that reaches the printer (every other operation but the "
       "helpers needs it). It reads CDFILIAL, CDCAIXA, NRSERIEIMP, ESQUEMA, CDPORTAIMPFIS and "
       "BOUTILTAA; a failure to read them is shown to the operator and the start goes on. The "
       "same bundle goes to AbrePorta, which checks the printer's clock (at most 15 minutes "
       "from the computer's), closes a document left open and cancels a receipt an "
       "interrupted sale left open. A second start releases the library and loads it again. "
       "After the start a till loads the printer's configuration (Carrega_Dados_Impressora, "
       "CarregaTotalizador, CarregaAliquota, CarregaRecebimento) before its first sale.",
       {Bundle("params", "in", "The till's start bundle.", StartKeys())},
       "boolean: true when the library was loaded, every entry point bound and the port opened; "
       "false, silently, when the library is missing or lacks an entry point; false when the "
       "port opening failed (its dialogs were shown).",
       Example("StartImpFiscal", std::string("[") + kStartBundle + "]")},
      {"StopImpFiscal",
       start,
       "Unbinds every vendor entry point; the driver must be started again before the next "
       "printer operation.",
       "Does not close the port (FechaPorta does) and keeps the library loaded; a host calls "
       "FechaPorta, then StopImpFiscal, at the end of its day.",
       {},
       "",
       R"([{"call": "FechaPorta", "args": []}, {"call": "StopImpFiscal", "args": []}])"},

      {"AnalisaRetorno",
       analysis,
       "Analyses a vendor return code and the printer's status bytes, as every printer "
       "operation does after its vendor call.",
       "Each condition found is written to the debug log as \"ERRO!!! \" and its text, added to "
       "the texts gathered for a self-service host (stMensagemTaa) and shown to the operator "
       "when boMostra. Code 1 is success; the negative codes and the status conditions have "
       "their own texts (\"Erro de comunica\xE7\xE3o.\" for 0, for instance).",
       {Scheme("stEsquema"), In("inCodigo", "integer", "The vendor return code (1 is success)."),
        In("boMostra", "boolean", "Show the conditions to the operator."),
        In("boCancelaCupomAberto", "boolean", "Cancel a fiscal receipt the printer reports open."),
        In("boAvisaPoucoPapel", "boolean",
           "Also show the low-paper warning (it is always logged).")},
       "boolean: true when neither the code nor the status bytes showed an error.",
       Example("AnalisaRetorno", R"(["002", 1, false, false, false])")},
      {"ImpressoraOK",
       analysis,
       "Decodes the printer's status bytes alone: whether the printer is ready for a command.",
       "Unlike AnalisaRetorno it takes no return code and adds nothing to the texts gathered "
       "for a self-service host.",
       {Scheme("esquema"), In("mostra", "boolean", "Log and show the errors found."),
        In("cancela_cupom_aberto", "boolean",
           "Cancel a fiscal receipt the printer reports open (an open receipt is always "
           "logged)."),
        In("avisa_pouco_papel", "boolean", "Also show the low-paper warning (with mostra).")},
       "boolean: true when no error bit is set and the printer did not refuse the last command.",
       Example("ImpressoraOK", R"(["002", false, false, false])")},

      {"ImpFisDebug",
       helpers,
       "Appends one entry to this month's debug log (\"impdebug\" + MMYY + \".txt\" beside the "
       "host's program).",
       "The entry is the local date and time, \" - \" and the message. A write failure never "
       "raises: the operator is told once and the operations go on without the log.",
       {In("mensagem", "text", "The entry's text.")},
       "",
       Example("ImpFisDebug", R"(["Abertura do caixa 001"])")},
      {"retornaPathIBM",
       helpers,
       "The vendor library's output folder, where it writes the files of the readings.",
       "Read from the Path value of IBMFI32.INI in the system folder.",
       {},
       "text: the folder ending in \"\\\", or \"ARQ_N_ENC\" when IBMFI32.INI is missing.",
       Example("retornaPathIBM", "[]")},
      {"GetValue",
       helpers,
       "Reads a vendor amount text whose last two digits are decimals.",
       "\"0000345\" is 3.45 and \"1.234,56\" is 1234.56: the counters of VendaBruta, Descontos "
       "or Cancelamentos read this way.",
       {In("valor", "text", "The vendor's digits (separators are ignored).")},
       "number: the value; a text that does not convert (an empty one) raises an exception.",
       Example("GetValue", R"(["0000345"])")},
      {"FormataCNPJ",
       helpers,
       "A CNPJ or CPF reduced to its digits.",
       "",
       {In("cnpj", "text", "The number as written (\"12.345.678/0001-90\").")},
       "text: the number without '.', '/' and '-'.",
       Example("FormataCNPJ", R"(["12.345.678/0001-90"])")},
      {"StrToPChar",
       helpers,
       "The text as a character string, for hosts that need one.",
       "",
       {In("texto", "text", "Any text.")},
       "text: the same text.",
       Example("StrToPChar", R"(["CAIXA 001"])")},
      {"Codigo_Nacional_ECF",
       helpers,
       "The printer's national ECF code.",
       "",
       {Unused("modelo", "integer"), Unused("versao", "text")},
       "text: always \"000000\".",
       Example("Codigo_Nacional_ECF", R"([0, ""])")},
      {"VerificaSerialImp",
       helpers,
       "Checks the printer's serial number: always accepted.",
       "Part of the host's uniform interface; the bundle is not read.",
       {Bundle("params", "in", "Any bundle; not read.", {}, true)},
       "boolean: always true.",
       Example("VerificaSerialImp", R"([{"params": {"NRSERIEIMP": "IB010900000000000001"}}])")},
      {"VerificaTotalizador_IBM",
       helpers,
       "Whether the printer has the credit-purchase totalizer.",
       "CarregaTotalizador finds the totalizers (and names the missing ones); call it first.",
       {},
       "boolean: true when CarregaTotalizador found the credit-purchase totalizer.",
       Example("VerificaTotalizador_IBM", "[]")},
      {"cdsCheckECFAfterOpen",
       helpers,
       "The after-open handler of the printer-file table: turns the table's change log off.",
       "Called by the grand-total check (Atu_TotGeral) on its own table; exported for the "
       "host.",
       {ArgDoc{"DataSet",
               "table",
               "in/out",
               "Any table; only its change log is switched off.",
               {},
               {},
               false}},
       "",
       Example("cdsCheckECFAfterOpen",
               R"([{"table": {"fields": [{"name": "CDFILIAL", "type": "string", "size": 4}],
                   "rows": [["0001"]]}}])")},

      {"AbrePorta",
       port,
       "Opens the printer's port and makes the printer ready for the day.",
       "StartImpFiscal calls it with its own bundle. It checks the printer's clock against the "
       "computer's (more than 15 minutes apart is refused with the \"DataDif\" notice), checks "
       "that the printer is on, closes a linked receipt or gerencial report left open, and "
       "cancels a receipt left open by an interrupted sale (then brings the stored grand total "
       "up to date).",
       {Bundle("params", "in", "The till's bundle (the start bundle will do).", StartKeys())},
       "boolean: true when the printer is ready.",
       Example("AbrePorta", std::string("[") + kStartBundle + "]")},
      {"FechaPorta",
       port,
       "Closes the printer's port.",
       "A host calls it at the end of its day, before StopImpFiscal.",
       {},
       "boolean: true when the vendor library closed the port.",
       Example("FechaPorta", "[]")},
      {"Estado_Imp",
       port,
       "Checks that the printer is ready, as every printer operation does.",
       "Clears the texts gathered for a self-service host and analyses the printer's state, "
       "with dialogs on an attended till.",
       {Scheme("esquema"), Unused("nao_usado1", "boolean"), Unused("nao_usado2", "boolean")},
       "boolean: true when the printer is ready (also kept for the next dialogs' decision).",
       Example("Estado_Imp", R"(["002", false, false])")},
      {"VerificaData",
       port,
       "Checks the printer's clock and gives the fiscal date.",
       "With consultar the printer's date and time are read first; a difference of more than "
       "15 minutes from the computer's clock shows the \"DataDif\" notice and makes the result "
       "false.",
       {Scheme("esquema"),
        ArgDoc{"data",
               "date",
               "in/out",
               "Set to the fiscal date data_fiscal, or to today when that is empty or not a "
               "date.",
               {},
               {},
               false},
        ArgDoc{"data_hora_impressora",
               "text",
               "in/out",
               "The printer's date and time, DDMMYYHHMMSS: read from the printer with "
               "consultar, else compared as given (\"\" skips the comparison).",
               {},
               {},
               false},
        In("data_fiscal", "text", "The fiscal date, DDMMYY, or \"\" for today."),
        In("consultar", "boolean", "Read the printer's date and time first.")},
       "boolean: false when the printer's clock could not be read or differs by more than 15 "
       "minutes.",
       Example("VerificaData", R"(["002", {"date": "2026-12-10T00:00:00"}, "", "", true])")},
      {"Data_Imp",
       port,
       "The printer's date and time.",
       "",
       {Scheme("esquema"),
        Out("data_hora", "text", "Set to the printer's date and time, DDMMYYHHMMSS.")},
       "boolean: the result of the return analysis.",
       Example("Data_Imp", R"(["002", ""])")},
      {"BuscaTotGer",
       port,
       "The printer's grand total (GT).",
       "",
       {Scheme("esquema"),
        Out("total", "text", "Set to the grand total as a decimal number text (\"1234,56\").")},
       "boolean: always true; a blank answer from the printer raises an exception.",
       Example("BuscaTotGer", R"(["002", ""])")},
      {"Modelo_Impressora",
       port,
       "The printer's brand, model and type.",
       "",
       {Scheme("esquema"), Out("marca", "text", "The brand, 15 characters."),
        Out("modelo", "text", "The model, 20 characters."),
        Out("tipo", "text", "The type, 7 characters.")},
       "boolean: the result of the return analysis (with dialogs).",
       Example("Modelo_Impressora", R"(["002", "", "", ""])")},
      {"Versao_Software_Basico",
       port,
       "The printer's firmware version.",
       "",
       {Scheme("esquema"), Out("versao", "text", "The version, 6 characters.")},
       "boolean: the result of the return analysis (with dialogs).",
       Example("Versao_Software_Basico", R"(["002", ""])")},
      {"InfImpTerm",
       port,
       "The range of receipt numbers (COO) in the printer's memory and the cancelled "
       "receipts.",
       "",
       {Scheme("esquema"), Unused("nao_usado", "integer"),
        Out("primeiro_coo", "text", "The first receipt number, 6 digits."),
        Out("cupons_cancelados", "text", "The number of cancelled receipts, 4 digits."),
        Out("ultimo_coo", "text", "The last receipt number, 6 digits.")},
       "boolean: always true (the codes are analysed without dialogs).",
       Example("InfImpTerm", R"(["002", 0, "", "", ""])")},

      {"Carrega_Dados_Impressora",
       loads,
       "Loads the printer's identity and dates into the host's bundle.",
       "The first of the four loads after the start. An \"Impressora=0\" setting of "
       "IBMFI32.INI is corrected to 1, the operator is told and the host application is asked "
       "to end.",
       {Bundle("Params", "in/out", "Read for ESQUEMA; replaced by the five keys the load writes.",
               {{"ESQUEMA", "text", "The host's colour scheme code."},
                {"DATAATUIMP", "text", "Written: the printer's date and time, DDMMYYHHMMSS."},
                {"ECFIMP", "text", "Written: the printer's cash-register number."},
                {"REDIMP", "text", "Written: empty."},
                {"SERIEIMP", "text", "Written: the printer's serial number."},
                {"DATAIMP", "text",
                 "Written: the fiscal movement date, DDMMYY (today when the printer leaves it "
                 "blank)."}})},
       "boolean: false when a query was skipped because the value before it was blank.",
       Example("Carrega_Dados_Impressora", R"([{"params": {"ESQUEMA": "002"}}])")},
      {"CarregaTotalizador",
       loads,
       "Finds the printer's non-fiscal totalizers and gives their indices.",
       "Needed before a closing with a change voucher, the cash receipts and the "
       "consumer-account documents: they use the indices found here. A missing totalizer is "
       "named on the printer after the last one found.",
       {Out("IdCV", "text", "The change-voucher totalizer's index, \"01\" to \"99\"."),
        Out("IdVCons", "text", "The consumer-sale totalizer's index."),
        Out("IdCompCred", "text", "The credit-purchase totalizer's index."),
        Out("IdCancCred", "text", "The credit-cancellation totalizer's index."),
        Unused("NaoUsado", "text"), Scheme("Esquema"), Unused("NaoUsado2", "integer"),
        In("NaoUsado3", "table", "Not used; null or any table.")},
       "",
       Example("CarregaTotalizador", R"(["", "", "", "", "", "002", 0, null])")},
      {"CarregaRelatorioGer",
       loads,
       "Loads the gerencial reports: nothing to do for this printer.",
       "Part of the host's uniform interface.",
       {Unused("Texto1", "text"), Unused("Texto2", "text"), Unused("Texto3", "text"),
        Unused("Texto4", "text"), Unused("Texto5", "text"), Unused("Texto6", "text"),
        Unused("Texto7", "text"), Unused("Numero", "integer")},
       "",
       Example("CarregaRelatorioGer", R"(["", "", "", "", "", "", "", 0])")},
      {"CarregaAliquota",
       loads,
       "Loads the printer's tax rates into the host's table.",
       "VendaItem's CDALIQ is one of the codes loaded here (\"01\", \"02\", ..., and the fixed "
       "NN, II and FF).",
       {Scheme("Esquema"),
        ArgDoc{"Tabela",
               "table",
               "in/out",
               "Filled with one row per rate: CDALIQIMPFIS (the rate's code), VRALIQIMPFIS (the "
               "percentage) and IDALIQIMPFIS (\"S\" for an ISS rate, \"T\" otherwise), then NN, "
               "II and FF. Give it those three fields and no rows.",
               {},
               {},
               false}},
       "",
       Example("CarregaAliquota", R"(["002", {"table": {
         "fields": [{"name": "CDALIQIMPFIS", "type": "string", "size": 10},
                    {"name": "VRALIQIMPFIS", "type": "float"},
                    {"name": "IDALIQIMPFIS", "type": "string", "size": 1}],
         "rows": []}}])")},
      {"CarregaRecebimento",
       loads,
       "Programs the host's payment forms on the printer.",
       "Without it the printer refuses every payment of a closing (\"Forma de pagamento n\xE3o "
       "programada\"). Only the rows with IDTPBUTTON \"5\" are programmed; the table comes back "
       "filtered on them. A form the printer already knew gets the printer's name in "
       "NMTIPORECE; one programmed now is marked CDFPIMPFIS \"S\"; one the printer refuses is "
       "deleted from the table. FechaCupom's payments are named by NMTIPORECE.",
       {Unused("NaoUsado", "text"), Scheme("Esquema"), Unused("NaoUsado2", "integer"),
        ArgDoc{"Tabela",
               "table",
               "in/out",
               "The host's payment types: CDTIPORECE (code), NMTIPORECE (name), IDEMIVALE, "
               "CDFPIMPFIS, IDTIPORECE (class), IDTPBUTTON (\"5\" for a payment form), "
               "DSIMPFISCAL and IDMOSTRARECE.",
               {},
               {},
               false}},
       "",
       Example("CarregaRecebimento", R"(["", "002", 0, {"table": {
         "fields": [{"name": "CDTIPORECE", "type": "string", "size": 50},
                    {"name": "NMTIPORECE", "type": "string", "size": 50},
                    {"name": "IDEMIVALE", "type": "string", "size": 50},
                    {"name": "CDFPIMPFIS", "type": "string", "size": 50},
                    {"name": "IDTIPORECE", "type": "string", "size": 50},
                    {"name": "IDTPBUTTON", "type": "string", "size": 50},
                    {"name": "DSIMPFISCAL", "type": "string", "size": 50},
                    {"name": "IDMOSTRARECE", "type": "string", "size": 50}],
         "rows": [["003", "Cheque", "", "", "2", "5", "Cheque", "S"]]}}])")},
      {"Config_FormaPg",
       loads,
       "Programs one payment form on the printer.",
       "",
       {Scheme("Esquema"), In("Nome", "text", "The form's name (its first 15 characters)."),
        In("Mostra", "boolean", "Show the return analysis's conditions to the operator."),
        In("CancelaAberto", "boolean", "Cancel a fiscal receipt the printer reports open.")},
       "boolean: the result of the return analysis.",
       Example("Config_FormaPg", R"(["002", "Cheque", true, false])")},
  };
}

}  // namespace ecf
