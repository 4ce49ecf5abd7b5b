// The documented table, fiscal receipt: opening, sale and closing,
// cancellations and surcharge, counters and grand total, movement date.
#include "calls/operation_docs.h"
#include "calls/operation_docs_helpers.h"

namespace ecf {
namespace {

using docs::In;
using docs::Out;

// The name has no default here: callers pass "esquema" or "stEsquema". Each file keeps its own
// Scheme in an anonymous namespace, so the names do not collide.
ArgDoc Scheme(std::string name) {
  return In(std::move(name), "text",
            "The host's colour scheme code (\"002\"); only handed to the return analysis and to "
            "the operator's dialogs.");
}
// Same role as the fiscal file's Unused, with a longer meaning text. It is documented as "in"
// only.
ArgDoc Unused(std::string name, std::string kind) {
  return In(std::move(name), std::move(kind),
            "Part of the host's uniform interface; not used by this driver.");
}

// The shared meaning of the placeholder indexes in ClosingElements, so that they all read the
// same.
const char* const kNotUsed = "Not used.";

// A receipt opened for a consumer and one item sold: what the examples of
// the operations inside a receipt run first.
const char* const kOpenStep =
    R"({"call": "AbreCupom", "args": [{"params": {"ESQUEMACOR": "002", "INTTEFERRO": 0,
      "INCLUICPF": "123.456.789-09", "INCLUINOME": "MARIA DA SILVA",
      "INCLUIENDERECO": "RUA DAS FLORES, 10", "CUPNR": "", "CONTCUPOM": "",
      "IDUTILTEF": "N", "UTILTEF": false}}]})";
// Two units at 10.0 under rate code "01" make a 20.00 sale, the total that the closing step
// settles with two 10.00 payments. Its key is spelled INTEFERRO, as ItemKeys documents it.
const char* const kSaleStep =
    R"({"call": "VendaItem", "args": [{"params": {"ESQUEMACOR": "002", "INTEFERRO": 0,
      "CDARVPROD": "7891000100103", "NMPROD": "ARROZ TIPO 1 5KG", "CDALIQ": "01",
      "QTDE": 2.0, "VALOR": 10.0, "DESCONT": 0.0, "ACRESCIMO": 0.0, "UNIDADE": "UN",
      "IDUTILTEF": "N", "UTILTEF": false}}]})";
// A second item under rate "02", so that each cancellation example still leaves one item.
// Cancela_UltimoItem removes this one; Cancela_ItGenerico with "00001" removes the first.
const char* const kSecondSaleStep =
    R"({"call": "VendaItem", "args": [{"params": {"ESQUEMACOR": "002", "INTEFERRO": 0,
      "CDARVPROD": "7891000200200", "NMPROD": "FEIJ\u00c3O PRETO 1KG", "CDALIQ": "02",
      "QTDE": 1.0, "VALOR": 6.0, "DESCONT": 0.0, "ACRESCIMO": 0.0, "UNIDADE": "UN",
      "IDUTILTEF": "N", "UTILTEF": false}}]})";

// The closing of the example's sale (2 x 10.00): 10.00 by credit card and
// 10.00 in cash, no change, the approximate taxes 3.50.
const char* const kCloseStep = R"({"call": "FechaCupom", "args": [
  {"array": [null, "OBRIGADO PELA PREFERENCIA", "002", null, false, true, 0.0, 0.0, 0.0,
    "N", null, false, null,
    {"table": {"fields": [
      {"name": "CDFILIAL", "type": "string", "size": 40},
      {"name": "IDTIPOMOVIVE", "type": "string", "size": 40},
      {"name": "CDTIPORECE", "type": "string", "size": 40},
      {"name": "NMTIPORECE", "type": "string", "size": 40},
      {"name": "IDTIPORECE", "type": "string", "size": 40},
      {"name": "CDTIPOTROCO", "type": "string", "size": 40},
      {"name": "NRORDTROCO", "type": "string", "size": 40},
      {"name": "CDCLIENTE", "type": "string", "size": 40},
      {"name": "CDCONSUMIDOR", "type": "string", "size": 40},
      {"name": "DSIMPFISCAL", "type": "string", "size": 40},
      {"name": "CDFPIMPFIS", "type": "string", "size": 40},
      {"name": "NRCARTBANCO", "type": "string", "size": 40},
      {"name": "CDNSUHOSTTEF", "type": "string", "size": 40},
      {"name": "CDBANCARTCR", "type": "string", "size": 40},
      {"name": "CDTIPORECEORIG", "type": "string", "size": 40},
      {"name": "VRMOVIVEND", "type": "float"},
      {"name": "VRMOVIVEOUT", "type": "float"},
      {"name": "VRCOTINDOUT", "type": "float"},
      {"name": "DTHRINCMOV", "type": "datetime"},
      {"name": "DTMOVIMCAIXA", "type": "datetime"}],
     "rows": [
      ["0001", "E", "002", "", "", "", "001", "", "", "", "", "", "", "", "", 10.0, null, null,
       "2026-12-10T09:01:00", null],
      ["0001", "E", "001", "", "", "", "001", "", "", "", "", "", "", "", "", 10.0, null, null,
       "2026-12-10T09:02:00", null]]}},
    {"table": {"fields": [
      {"name": "CDTIPORECE", "type": "string", "size": 50},
      {"name": "NMTIPORECE", "type": "string", "size": 50},
      {"name": "IDEMIVALE", "type": "string", "size": 50},
      {"name": "CDFPIMPFIS", "type": "string", "size": 50},
      {"name": "IDTIPORECE", "type": "string", "size": 50},
      {"name": "IDTPBUTTON", "type": "string", "size": 50},
      {"name": "DSIMPFISCAL", "type": "string", "size": 50},
      {"name": "IDMOSTRARECE", "type": "string", "size": 50}],
     "rows": [["001", "Dinheiro", "S", "S", "1", "5", "Dinheiro", "S"],
              ["002", "Cartao Credito", "S", "S", "3", "5", "Cartao Credito", "S"]]}},
    null, null, null, null, "12345678909", null, null, "7", "ANA", null, null, null, "2",
    null, null, null, null, null, null, null, null, null, null, null, null, null, null,
    "MG", "12.345.678/0001-90", null, null, null, null, null, null, 3.5, null, null, null]},
  {"list": []},
  {"array": [null, null, null, null]}]})";

// This file's own Steps takes std::string, so const char* steps convert, and it does not indent.
// The separator is chosen by whether anything follows "[" yet: Steps({a, b}) gives "[a,\n b]", and
// no steps give "[]".
std::string Steps(std::initializer_list<std::string> steps) {
  std::string out = "[";
  for (const std::string& step : steps) out += (out.size() > 1 ? ",\n " : "") + step;
  return out + "]";
}

// Builds a one-step example. Both parts are spliced in without escaping, so args must already be
// valid JSON text. Example("Nr_Cupom", R"(["", "002"])") gives [{"call": "Nr_Cupom", "args": ["",
// "002"]}].
std::string Example(const std::string& call, const std::string& args) {
  return "[{\"call\": \"" + call + "\", \"args\": " + args + "}]";
}

// The bundle keys of AbreCupom and VendaItem that a host's uniform interface
// carries and this driver does not read.
KeyDoc NotRead(const char* key) { return {key, "any", "Read and not used by this driver."}; }

// Keys whose text begins "Written:" are set by the driver on return. The NotRead keys at the end
// are listed so that a host sending them knows they have no effect.
std::vector<KeyDoc> OpeningKeys() {
  return {
      {"ESQUEMACOR", "text", "The host's colour scheme code."},
      {"INTTEFERRO", "integer",
       "The retry marker: echoed back, 1 once the operator chose to print again."},
      {"INCLUICPF", "text",
       "The consumer's CPF or CNPJ as the host writes it (first 29 characters printed); \"\" "
       "for none."},
      {"INCLUINOME", "text", "The consumer's name (first 30 characters printed)."},
      {"INCLUIENDERECO", "text", "The consumer's address (first 80 characters printed)."},
      {"CUPNR", "text", "Written: the new receipt's number (COO); echoed when the opening failed."},
      {"CONTCUPOM", "text",
       "Written: the new receipt's fiscal counter (CCF); echoed when the opening failed."},
      {"IDUTILTEF", "text", "\"S\" or \"T\" when card (TEF) payments take part in the sale."},
      {"UTILTEF", "boolean", "Card slips are in use in this sale."},
      {"MENSAGEMTAA", "text",
       "Written: the texts of the conditions the printer reported, for a self-service host's "
       "own screen."},
      NotRead("TIPOTICKET"),
      NotRead("IVACOMP"),
      NotRead("IVAPROP"),
      NotRead("TIPODOC"),
      NotRead("NRDOC"),
      NotRead("MESA"),
  };
}

// The retry marker is read as INTEFERRO but written back as INTTEFERRO, so both names appear in
// this list.
std::vector<KeyDoc> ItemKeys() {
  return {
      {"ESQUEMACOR", "text", "The host's colour scheme code."},
      {"INTEFERRO", "integer",
       "The retry marker (one T on input); returned as INTTEFERRO. A missing key reads as 0."},
      {"CDARVPROD", "text", "The product's code, sent whole."},
      {"NMPROD", "text", "The product's description (first 29 characters printed)."},
      {"CDALIQ", "text",
       "The printer's tax-rate code, as CarregaAliquota loaded it (\"01\", \"02\", \"FF\", "
       "\"II\", \"NN\")."},
      {"QTDE", "number", "The quantity (three decimals, rounded)."},
      {"VALOR", "number", "The unit price (cut, not rounded, to two decimals)."},
      {"DESCONT", "number",
       "The discount on the item, an amount (not a percentage); 0 for none. One million or "
       "more does not fit: the item is refused."},
      {"ACRESCIMO", "number", "The surcharge on the item, an amount; 0 for none."},
      {"UNIDADE", "text", "The unit (first 2 characters printed: \"UN\", \"KG\")."},
      {"IDUTILTEF", "text", "\"S\" or \"T\" when card (TEF) payments take part in the sale."},
      {"UTILTEF", "boolean", "Card slips are in use in this sale."},
      {"INTTEFERRO", "integer", "Written: the retry marker read from INTEFERRO."},
      {"MENSAGEMTAA", "text",
       "Written: the texts of the conditions the printer reported, for a self-service host's "
       "own screen."},
      NotRead("TIPOTICKET"),
      NotRead("VRPERCALIQ"),
  };
}

// 55 entries with contiguous indexes 0 to 54. FechaCupom's text "The closing's 55 values" depends
// on this count. When an index is added or removed, keep the two in step.
std::vector<ElementDoc> ClosingElements() {
  return {
      {0, "NaoUsado", "any", kNotUsed},
      {1, "MENSAGEM", "text", "The promotional message: the footer's first line."},
      {2, "ESQUEMACOR", "text",
       "The host's colour scheme code, for the return analysis and the dialogs."},
      {3, "NaoLido", "any", "Not read."},
      {4, "EMITEVALE", "boolean",
       "Register the change (index 7) as a change voucher, a non-fiscal receipt after the "
       "closing (needs CarregaTotalizador)."},
      {5, "MOSTRA", "boolean",
       "Show the return analysis's conditions to the operator during the closing."},
      {6, "DESCONTO", "number",
       "Discount on the subtotal, an amount (cut to two decimals); 0 for none. With both a "
       "discount and a surcharge only the discount is made."},
      {7, "TROCO", "number", "The change given to the customer, an amount."},
      {8, "ACRESCIMO", "number", "Surcharge on the subtotal, an amount; 0 for none."},
      {9, "IDUTILTEF", "text",
       "\"S\" or \"T\" when card (TEF) payments take part (as AbreCupom's IDUTILTEF); \"N\" "
       "otherwise."},
      {10, "LINHAEXTRA", "text", "An additional footer line."},
      {11, "UTILTEF", "boolean",
       "Card slips are in use (as AbreCupom's UTILTEF). With index 9, a card sale: movements "
       "of one payment type are merged into one payment line, and a failed step asks the "
       "operator whether to print again."},
      {12, "NaoUsado12", "any", kNotUsed},
      {13, "MOVCAIXA", "table",
       "The sale's cash movements, one row per payment, sent in the order of DTHRINCMOV. "
       "Fields: CDFILIAL, IDTIPOMOVIVE (\"E\" a payment received, \"T\" a payment not counted "
       "as received; other kinds are not sent), DTHRINCMOV, CDTIPORECE (the payment type, as "
       "in index 14), NMTIPORECE, IDTIPORECE, VRMOVIVEND (the amount), VRMOVIVEOUT, "
       "VRCOTINDOUT, CDTIPOTROCO, NRORDTROCO, CDCLIENTE, CDCONSUMIDOR, DTMOVIMCAIXA, "
       "DSIMPFISCAL, CDFPIMPFIS, NRCARTBANCO, CDNSUHOSTTEF, CDBANCARTCR (a card's bank: then "
       "CDTIPORECEORIG names the type), CDTIPORECEORIG. Every one of these twenty fields must "
       "be there."},
      {14, "RECEBIMENTOS", "table",
       "The payment types, looked up by CDTIPORECE: NMTIPORECE is the payment form's name "
       "sent to the printer (as CarregaRecebimento programmed it), IDTIPORECE its class (\"8\" "
       "an agreement, \"9\" and \"A\" consumer credit)."},
      {15, "CDCLIENTE", "text", "The client's code (printed with index 16 when not empty)."},
      {16, "NMCLIENTE", "text", "The client's name."},
      {17, "CDCONSUMIDOR", "text", "The consumer's code (printed with index 18 when not empty)."},
      {18, "NMCONSUMIDOR", "text", "The consumer's name."},
      {19, "NRDOCCONSUMIDOR", "text",
       "The consumer's document number; when not empty the standard footer is printed, when "
       "empty the consumption-limit footer."},
      {20, "Testado", "any", "Tested for emptiness only; changes nothing printed."},
      {21, "MESA", "text", "The table (\"Mesa\", up to 4 characters) or tab (\"Comanda\") number."},
      {22, "CDOPERADOR", "text", "The operator's code, printed in the footer."},
      {23, "NMOPERADOR", "text", "The operator's name."},
      {24, "NaoUsado24", "any", kNotUsed},
      {25, "NaoUsado25", "any", kNotUsed},
      {26, "NaoUsado26", "any", kNotUsed},
      {27, "MODOSALDO", "text",
       "Balance mode: \"0\" the consumer-credit balances of index 32, \"1\" index 37 less the "
       "consumer-credit payments plus index 38, \"2\" no balance."},
      {28, "COOCONFERENCIA", "text",
       "The receipt number (COO) of the table's conference document; \"\" for none."},
      {29, "CERCONFERENCIA", "text",
       "The conference document's counter (CER); must be a whole number when index 28 is not "
       "empty (otherwise the call raises an exception)."},
      {30, "NaoUsado30", "any", kNotUsed},
      {31, "SENHA", "text", "The order's password, printed after \"SENHA : \"."},
      {32, "SALDCRED", "table", "Consumer credit balances (VRSALDCONFAM per family)."},
      {33, "FAMILIASALDO", "table", "Family balances."},
      {34, "EMPRESTIMO", "table", "Loan movements."},
      {35, "SALDOFAMILIA", "text",
       "\"2\" (with index 17 and index 36 \"1\") selects the family-balance footer with its "
       "total."},
      {36, "TIPOSALDO", "text", "Balance kind: \"1\" or \"2\"."},
      {37, "SALDOANTERIOR", "number", "The consumer's balance before the sale."},
      {38, "SUBSIDIO", "number", "The subsidised amount (printed when not zero)."},
      {39, "LINHACENTRADA", "text", "A footer line printed centred on 47 columns."},
      {40, "IMPRIMETEF", "text",
       "\"S\": in a card sale with index 9 \"T\", print the card slips (the list argument) "
       "inside the footer."},
      {41, "NaoUsado41", "any", kNotUsed},
      {42, "RETORNO", "any", "Given back unchanged in result element 1."},
      {43, "UF", "text",
       "The establishment's state: \"MG\", \"DF\" and \"PB\" print their programmes' lines."},
      {44, "CNPJ", "text", "The establishment's CNPJ (for the state's line)."},
      {45, "NaoUsado45", "any", kNotUsed},
      {46, "MODOLIMITE", "text", "Consumption-limit mode: \"D\", \"M\", \"T\", \"E\" or \"N\"."},
      {47, "LIMITEDIA", "text", "The daily consumption limit."},
      {48, "LIMITEMES", "text", "The monthly consumption limit."},
      {49, "CONSUMO", "table",
       "Consumption so far: VALCONSUMDIA and VALCONSUMMES (consumption-limit footer)."},
      {50, "VRICMS", "number", "The ICMS value of the Distrito Federal line."},
      {51, "VRTRIBUTOS", "number",
       "The approximate value of the sale's taxes (the \"Val Aprox Tributos\" line)."},
      {52, "PONTOS", "number", "Loyalty points earned (0 for no line)."},
      {53, "SALDOEXCEDENTE", "number", "The excess balance."},
      {54, "PONTOSEXTRAS", "number", "Extra loyalty points (0 for no line)."},
  };
}

// The ten counter queries share this shape: a scheme and an out text. Only the width text and an
// optional detail vary. Counter(..., "4 digits") gives valor the meaning "Set to the printer's
// answer, 4 digits (blanks when the printer wrote nothing)."
OperationDoc Counter(const char* name, const char* summary, const char* width,
                     const char* details = "") {
  // An aggregate in the field order Op uses: name, family, summary, details, args, result,
  // example. The example always passes scheme "002" and an empty valor.
  return {name,
          "Counters and grand total",
          summary,
          details,
          {Scheme("esquema"), Out("valor", "text",
                                  std::string("Set to the printer's answer, ") + width +
                                      " (blanks when the printer wrote nothing).")},
          "boolean: the result of the return analysis (no dialogs; an open receipt the printer "
          "reports is cancelled).",
          Example(name, R"(["002", ""])")};
}

}  // namespace

// Returns one braced list. The order written here is the order in the table.
std::vector<OperationDoc> ReceiptOperationDocs() {
  // The two family names are repeated by many entries; the counters use a literal "Counters and
  // grand total".
  const std::string receipt = "Fiscal receipt";
  const std::string cancel = "Cancellations and surcharge";
  // ArgDoc entries are spelled out with seven fields: name, kind, direction, meaning, elements,
  // keys and a trailing false. A bundle argument puts its keys in the sixth field; an array
  // argument puts its elements in the fifth.
  return {
      {"AbreCupom",
       receipt,
       "Opens a fiscal receipt, with the consumer's CPF/CNPJ, name and address when given.",
       "The sale cycle: AbreCupom, one VendaItem per item, then FechaCupom (or "
       "Cancela_Cupom_Imp). The printer must be ready (Estado_Imp); an open receipt is "
       "refused. On an attended card sale a failure asks the operator whether to print again.",
       {ArgDoc{"Params",
               "params",
               "in/out",
               "The opening's bundle; replaced, after the printer answered, by INTTEFERRO, "
               "INCLUICPF, INCLUINOME, INCLUIENDERECO, CUPNR, CONTCUPOM and MENSAGEMTAA.",
               {},
               OpeningKeys(),
               false}},
       "boolean: true when the printer opened the receipt; false without touching the bundle "
       "when the printer was not ready.",
       Steps({kOpenStep})},
      {"VendaItem",
       receipt,
       "Sells one item on the open receipt.",
       "Price and quantity are sent as decimals, discount and surcharge as amounts in cents. "
       "On an attended till a failure asks the operator whether to print again.",
       {ArgDoc{"Params",
               "params",
               "in/out",
               "The item's bundle; on success (and always on a self-service terminal) replaced "
               "by INTTEFERRO and MENSAGEMTAA.",
               {},
               ItemKeys(),
               false}},
       "boolean: true when the printer registered the item.",
       Steps({kOpenStep, kSaleStep})},
      {"Nr_Cupom",
       receipt,
       "The number (COO) of the current or last receipt.",
       "",
       {Unused("stNaoUsado", "text"), Scheme("stEsquema")},
       "text: the number, six digits, or \"ERRO\" when the printer did not answer.",
       Example("Nr_Cupom", R"(["", "002"])")},
      {"FechaCupom",
       receipt,
       "Closes the open receipt: subtotal discount or surcharge, every payment, the footer, "
       "and the change voucher when asked.",
       "One payment is sent per row of the cash movements (index 13) of kind \"E\" or \"T\", "
       "named by its payment type's NMTIPORECE (index 14), which must be a payment form "
       "programmed by CarregaRecebimento (otherwise the printer answers \"Forma de pagamento "
       "n\xE3o programada\"). Two payments of two types split the sale. The printer finishes "
       "the receipt once the payments reach its total; a sale without any payment row is not "
       "finished. Missing trailing elements read as empty.",
       {ArgDoc{"Params",
               "array",
               "in",
               "The closing's 55 values, by index (a shorter array reads the missing ones as "
               "empty).",
               ClosingElements(),
               {},
               false},
        In("TextosTef", "list",
           "The card (TEF) slips, one item per slip, printed inside the footer when index 40 "
           "is \"S\" in a card sale; {\"list\": []} or null otherwise."),
        ArgDoc{"Resultado",
               "array",
               "in/out",
               "The result array the host makes, four elements; written unless the closing "
               "ended early (printer not ready, a failed step not retried).",
               {{0, "REIMPRESSAO", "integer",
                 "Written: 1 when the operator chose to print again during the call, else 0."},
                {1, "RETORNO", "any", "Written: index 42 unchanged."},
                {2, "Vazio", "text", "Written: always empty."},
                {3, "MENSAGEMTAA", "text",
                 "Written: the texts of the conditions the printer reported."}},
               {},
               false}},
       "boolean: true when the closing went through.",
       Steps({kOpenStep, kSaleStep, kCloseStep})},

      {"Cancela_UltimoItem",
       cancel,
       "Cancels the last item sold on the open receipt.",
       "",
       {Unused("NaoUsado", "text")},
       "boolean: true when the printer accepted it; a refusal is shown to the operator.",
       Steps({kOpenStep, kSaleStep, kSecondSaleStep,
              R"({"call": "Cancela_UltimoItem", "args": [""]})"})},
      {"Cancela_ItGenerico",
       cancel,
       "Cancels any item of the open receipt by its number.",
       "Characters 2 to 5 of the number are sent: \"00001\" cancels item 1 (\"0001\").",
       {Unused("NaoUsado", "text"),
        In("NumeroItem", "text", "The item's number, 5 digits (\"00001\" for the first item)."),
        Unused("NaoUsado1", "text"), Unused("NaoUsado2", "text"), Unused("NaoUsado3", "text"),
        Unused("NaoUsado4", "text"), Unused("NaoUsado5", "text"), Unused("NaoUsado6", "text"),
        Unused("NaoUsado7", "text"), Unused("NaoUsado8", "number"), Unused("NaoUsado9", "number")},
       "boolean: true when the printer accepted it; nothing is shown to the operator.",
       Steps({kOpenStep, kSaleStep, kSecondSaleStep,
              R"({"call": "Cancela_ItGenerico",
                  "args": ["", "00001", "", "", "", "", "", "", "", 0.0, 0.0]})"})},
      {"Cancela_Cupom_Imp",
       cancel,
       "Cancels the fiscal receipt: the open one, or the last one while the printer allows "
       "it.",
       "Then brings the stored grand total up to date (Atu_TotGeral without validation) "
       "whether or not the printer accepted, and records the cancellation with the host as a "
       "non-fiscal document \"NC\" when index 7 is \"N\".",
       {ArgDoc{"Params",
               "array",
               "in",
               "The cancellation's 8 values, by index (missing ones read as empty).",
               {{0, "ESQUEMACOR", "text", "The host's colour scheme code."},
                {1, "MOSTRA", "boolean", "Show the return analysis's conditions."},
                {2, "CANCELAABERTO", "boolean",
                 "The return analysis cancels a receipt the printer reports open."},
                {3, "NaoLido", "any", "Not read."},
                {4, "CDFILIAL", "text", "The branch code, for the grand total."},
                {5, "CDCAIXA", "text", "The cash register's code, for the grand total."},
                {6, "NRSERIEIMP", "text",
                 "The printer's serial number, for the grand total and the record."},
                {7, "GRAVADOC", "text",
                 "\"N\" records the cancellation as a non-fiscal document \"NC\"."}},
               {},
               false},
        ArgDoc{"Resultado",
               "array",
               "in/out",
               "The result array the host makes.",
               {{0, "COO", "text",
                 "Written: the cancelled receipt's number, six digits, or \"\" when the printer "
                 "did not give it."}},
               {},
               false}},
       "boolean: true when the printer cancelled the receipt.",
       Steps({kOpenStep, kSaleStep, R"({"call": "Cancela_Cupom_Imp", "args": [
         {"array": ["002", true, false, null, "0001", "001", "IB010900000000000001", "N"]},
         {"array": [null]}]})"})},
      {"Acrescimo_Imp",
       cancel,
       "The printer's accumulated surcharge total.",
       "",
       {Unused("NaoUsado", "text"),
        Out("Saida", "text",
            "Set to the printer's answer: 14 digits with two implied decimals (GetValue reads "
            "it).")},
       "boolean: true when the query succeeded; nothing is shown.",
       Example("Acrescimo_Imp", R"(["", ""])")},

      Counter("ContadorCupomFiscalMFD", "The fiscal receipt counter (CCF).", "6 digits"),
      Counter("NumeroSubstituicoesProprietario", "The number of owner substitutions.", "4 digits"),
      Counter("NumeroOperacoesNaoFiscais", "The non-fiscal operations counter (GNF).", "6 digits"),
      Counter("VendaBruta", "The day's gross sales.",
              "18 digits with two implied decimals (GetValue reads it)"),
      Counter("Descontos", "The day's discounts.", "14 digits with two implied decimals"),
      Counter("Cancelamentos", "The day's cancellations.", "14 digits with two implied decimals"),
      Counter("NumeroIntervencoes", "The interventions counter (CRO).", "4 digits"),
      Counter("NumeroReducoes", "The number of the next Z reduction.", "4 digits",
              "The printer's reduction counter plus one (\"0000\" when the printer answers "
              "blanks); an answer that is not a number raises an exception."),
      Counter("ContadorRelatoriosGerenciaisMFD", "The gerencial reports counter (GRG).",
              "6 digits"),
      Counter("ContadorComprovantesCreditoMFD", "The credit or debit slips counter (CDC).",
              "6 digits"),
      {"Atu_TotGeral",
       "Counters and grand total",
       "Checks the grand total stored in the host's printer file (\"Vendrix.cds\") against "
       "the printer's, or just stores the printer's.",
       "Only the record of CDFILIAL, CDCAIXA and NRSERIEIMP whose CAMPO01 is \"S\" is checked. "
       "A file without a record of this printer is not checked (the log says so). A stored "
       "\"10,10\" is a reset mark: the printer's value is stored.",
       {ArgDoc{"params",
               "params",
               "in",
               "The check's bundle.",
               {},
               {{"CDFILIAL", "text", "The branch code."},
                {"CDCAIXA", "text", "The cash register's code."},
                {"NRSERIEIMP", "text", "The printer's serial number."},
                {"ESQUEMACOR", "text", "The host's colour scheme code."},
                {"IDVALIDA", "text",
                 "\"S\" compares the stored grand total; anything else just stores the "
                 "printer's."},
                {"BOPODERECOMPORGT", "boolean",
                 "On a mismatch: true recomposes the stored value after a notice, false "
                 "refuses."}},
               false}},
       "boolean: false only when the stored grand total differs and may not be recomposed.",
       Example("Atu_TotGeral", R"([{"params": {"CDFILIAL": "0001", "CDCAIXA": "001",
         "NRSERIEIMP": "IB010900000000000001", "ESQUEMACOR": "002", "IDVALIDA": "N",
         "BOPODERECOMPORGT": false}}])")},
      {"DataMoviFiscal",
       "Counters and grand total",
       "The printer's fiscal movement date: the fiscal day currently open.",
       "Never raises: any failure gives today's date.",
       {Unused("NaoUsado", "text")},
       "date: the open fiscal day, or today when the printer answers blanks.",
       Example("DataMoviFiscal", R"([""])")},
  };
}

}  // namespace ecf
