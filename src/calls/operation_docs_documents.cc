// The documents the driver prints outside the fiscal receipt: the gerencial
// report cycle and the texts printed through it, linked receipts and card
// slips, barcodes and exchange slips; the drawer, cutter and daylight-saving
// commands; cash in and out with the till-closing documents; product and
// table listings; consumer-account slips and balance listings.
//
// Sections: helpers and shared steps; non-fiscal documents; printer
// commands; cash; reports; consumer accounts.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calls/operation_docs.h"
#include "calls/operation_docs_helpers.h"

namespace ecf {
namespace {

using docs::Arg;
using docs::In;
using docs::Op;
using docs::Steps;

// ---- Helpers and shared steps ----

ArgDoc Unused(std::string name, std::string kind) {
  // Builds an argument entry for a position the operation takes but ignores. These placeholders
  // give each argument list one entry per positional argument, so its length matches the args
  // arrays of the examples: Relatorio_Gerencial_Imp lists four and its example passes four.
  return In(std::move(name), std::move(kind), "Not used.");
}

// Describes the colour-scheme argument. The name parameter defaults to the spelling used by every
// argument list here, and every call in this file takes that default. Operations that ignore their
// scheme declare it with In directly instead, as Usa_CompNFis and FechRelatGerenc do.
ArgDoc Scheme(std::string name = "Esquema") {
  return In(std::move(name), "text",
            "The host's colour scheme (ESQUEMACOR), handed to the return analysis and to the "
            "operator's dialogs only.");
}

// Describes the first GravaCER key, which the examples fill with a till code. ImprimeMesasAbertas
// passes the default name explicitly, which yields the same entry.
ArgDoc Key1(std::string name = "Chave1") {
  return In(std::move(name), "text",
            "First key recorded with the host's GravaCER when the gerencial report opens.");
}

// Describes the second GravaCER key, which the examples fill with a shift code. Cabecalho has no
// such argument and records its Caixa argument as the second key instead.
ArgDoc Key2(std::string name = "Chave2") {
  return In(std::move(name), "text",
            "Second key recorded with the host's GravaCER when the gerencial report opens.");
}

// Describes the document-record key. Only operations that record what they print take it, and each
// example gives it its own value (CONF-0001, TEF-0001, CANC-0001 and so on) so the records stay
// apart.
ArgDoc DocKey(std::string name = "ChaveDoc") {
  return In(std::move(name), "text",
            "The host's key of the document record (first field handed to "
            "setDocNaoFiscaisECF).");
}

// Section titles: each list built below passes exactly one of these to all of its Op entries,
// matching the section comment lines in this file.
constexpr const char* kNonFiscal = "Non-fiscal documents";
constexpr const char* kCommands = "Printer commands";
constexpr const char* kCash = "Cash";
constexpr const char* kReports = "Reports";
constexpr const char* kAccounts = "Consumer accounts";

// A sale of 10,00 paid in cash ("Dinheiro"): the fiscal receipt that linked
// receipts and account slips belong to. After the usual start it is receipt
// 000001.
constexpr const char* kOpenReceipt =
    R"({"call": "AbreCupom", "args": [{"params": {"ESQUEMACOR": "002", "INTTEFERRO": 0, "INCLUICPF": "", "INCLUINOME": "", "INCLUIENDERECO": "", "IDUTILTEF": "N", "UTILTEF": false}}]})";
// Sells one item of 10,00 under tax code 01 with no discount or surcharge, so the receipt opened
// by kOpenReceipt totals exactly what kPayCash pays. The three are always used together, in this
// order, as the prefix of every example that needs a closed fiscal receipt.
constexpr const char* kSellItem =
    R"({"call": "VendaItem", "args": [{"params": {"ESQUEMACOR": "002", "INTEFERRO": 0, "CDARVPROD": "7891000100103", "NMPROD": "ARROZ TIPO 1 5KG", "CDALIQ": "01", "QTDE": 1.0, "VALOR": 10.0, "DESCONT": 0.0, "ACRESCIMO": 0.0, "UNIDADE": "UN", "IDUTILTEF": "N", "UTILTEF": false}}]})";
// Closes the receipt with one payment row of 10.0 under receipt type 001, which the second table
// names Dinheiro. This is why the linked-receipt, TEF and account-slip examples pass Dinheiro as
// the payment form and 10,00 as the amount; the remaining positions are passed as null.
constexpr const char* kPayCash =
    R"({"call": "FechaCupom", "args": [{"array": [null, "OBRIGADO", "002", null, false, true, 0.0, 0.0, 0.0, "N", null, false, null,
    {"table": {"fields": [{"name": "CDFILIAL", "type": "string", "size": 40}, {"name": "IDTIPOMOVIVE", "type": "string", "size": 40}, {"name": "CDTIPORECE", "type": "string", "size": 40}, {"name": "NMTIPORECE", "type": "string", "size": 40}, {"name": "IDTIPORECE", "type": "string", "size": 40}, {"name": "CDTIPOTROCO", "type": "string", "size": 40}, {"name": "NRORDTROCO", "type": "string", "size": 40}, {"name": "CDCLIENTE", "type": "string", "size": 40}, {"name": "CDCONSUMIDOR", "type": "string", "size": 40}, {"name": "DSIMPFISCAL", "type": "string", "size": 40}, {"name": "CDFPIMPFIS", "type": "string", "size": 40}, {"name": "NRCARTBANCO", "type": "string", "size": 40}, {"name": "CDNSUHOSTTEF", "type": "string", "size": 40}, {"name": "CDBANCARTCR", "type": "string", "size": 40}, {"name": "CDTIPORECEORIG", "type": "string", "size": 40}, {"name": "VRMOVIVEND", "type": "float"}, {"name": "VRMOVIVEOUT", "type": "float"}, {"name": "VRCOTINDOUT", "type": "float"}, {"name": "DTHRINCMOV", "type": "datetime"}, {"name": "DTMOVIMCAIXA", "type": "datetime"}],
      "rows": [["0001", "E", "001", "", "", "", "001", "", "", "", "", "", "", "", "", 10.0, null, null, "2026-12-10T09:01:00", null]]}},
    {"table": {"fields": [{"name": "CDTIPORECE", "type": "string", "size": 50}, {"name": "NMTIPORECE", "type": "string", "size": 50}, {"name": "IDTIPORECE", "type": "string", "size": 50}],
      "rows": [["001", "Dinheiro", "1"]]}},
    null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null]},
    {"list": []}, {"array": [null, null, null, null]}]})";

// The arguments follow the order of Relatorio_Gerencial_Imp's list: scheme, Chave1, Chave2 and the
// ignored reserve. The call leaves a report open, so any example that starts with it must then
// feed or close that report, or the next port opening closes it.
constexpr const char* kOpenReport =
    R"({"call": "Relatorio_Gerencial_Imp", "args": ["002", "CAIXA-001", "TURNO-1", ""]})";

// ---- Non-fiscal documents ----

std::vector<OperationDoc> NonFiscalDocs() {
  // Entries are pushed in the order the list returns them, and DocumentOperationDocs keeps that
  // order. Reordering these calls therefore reorders this section in the combined list.
  std::vector<OperationDoc> docs;
  // Each entry hands Op, in order, the operation name, its section, a one-line summary, a detailed
  // text, the argument list, the result text and an example built by Steps from call texts. This
  // example is the opening alone, and it leaves the report open.
  docs.push_back(
      Op("Relatorio_Gerencial_Imp", kNonFiscal, "Opens a gerencial report on the printer.",
         "Sends IBM_FI_RelatorioGerencial; the code is kept in inRetorno and a refusal is shown to "
         "the operator when the till is attended (boNUtilTaa). When the report opened, Chave1, "
         "Chave2 and the fiscal movement date are recorded with the host's GravaCER (its answer is "
         "ignored). Nothing else may be open on the printer (no fiscal receipt, report or linked "
         "receipt). Feed the report with Usa_CompNFis and close it with FechRelatGerenc; a report "
         "left open is closed by the next port opening (AbrePorta).",
         {Scheme(), Key1(), Key2(), Unused("Reservado", "text")},
         "True when the printer opened the report.", Steps({kOpenReport})));

  // The example must open a report first, because the text goes into whichever document is open.
  // Its text is two lines, each already ended by a line feed, since the caller does the layout.
  docs.push_back(Op(
      "Usa_CompNFis", kNonFiscal, "Prints a text into the open gerencial report or linked receipt.",
      "Needs an open gerencial report (Relatorio_Gerencial_Imp, Cabecalho) or linked receipt "
      "(Abre_Comp_NFiscalVinc): the printer puts the text into whichever is open. The text goes "
      "out in one call, as it stands: the caller lays out its lines (46 columns, each ended by a "
      "line feed) and keeps one call within what the printer takes. An empty text is sent as a "
      "null pointer. The code is kept in inRetorno; a refusal is shown when the till is "
      "attended.",
      {In("Esquema", "text", "Not used (the return analysis gets an empty colour scheme)."),
       In("Texto", "text", "The lines to print, each ended by a line feed.")},
      "True when the printer took the text.",
      Steps(
          {kOpenReport,
           R"({"call": "Usa_CompNFis", "args": ["002", "CONTAGEM DE CAIXA\nGAVETA 1: OK\n"]})"})));

  // The example runs the whole cycle: open, one feed, close. Its true and false fill Mostra and
  // CancelaCupomAberto, so refusals are shown and no open fiscal receipt is cancelled.
  docs.push_back(Op(
      "FechRelatGerenc", kNonFiscal, "Closes the open gerencial report.",
      "Needs an open gerencial report. Sends IBM_FI_FechaRelatorioGerencial; the code is kept in "
      "inRetorno. The two switches go to the return analysis.",
      {In("Esquema", "text", "Not used (the return analysis gets an empty colour scheme)."),
       In("Mostra", "boolean", "Show the printer's refusals to the operator."),
       In("CancelaCupomAberto", "boolean",
          "Cancel a fiscal receipt the printer reports open (normally false).")},
      "True when the printer closed the report.",
      Steps({kOpenReport,
             R"({"call": "Usa_CompNFis", "args": ["002", "CONTAGEM DE CAIXA\nGAVETA 1: OK\n"]})",
             R"({"call": "FechRelatGerenc", "args": ["002", true, false]})"})));

  // The example has one step, since the operation opens, feeds and closes by itself. Here Texto
  // comes before ChaveDoc, while Conferencia_Formatada takes ChaveDoc first and Texto last, so one
  // args array cannot serve both.
  docs.push_back(Op(
      "Relatorio_Generico", kNonFiscal, "Prints a whole text as one gerencial report.",
      "Opens a gerencial report (its result not examined; GravaCER records Chave1 and Chave2), "
      "feeds Texto in chunks of whole lines (a chunk goes out once it holds 500 bytes or more, "
      "never more than the printer takes in one call; a line is never split), closes the report "
      "with the operator's messages on and, when the close succeeded, records the document as "
      "\"RG\" under ChaveDoc (GravaDocumentosNaoFiscais). Nothing may be open on the printer "
      "before. An empty text prints an empty report.",
      {Scheme(), Key1(), Key2(),
       In("Texto", "text", "The report's lines (46 columns), each ended by a line feed."), DocKey(),
       Unused("Reservado", "text")},
      "The result of the close: true when the report was closed (and recorded).",
      Steps(
          {R"({"call": "Relatorio_Generico", "args": ["002", "CAIXA-001", "TURNO-1", "RELATORIO DE CONFERENCIA DE CAIXA\nOperador: 001 - JOAO\n", "CONF-0001", ""]})"})));

  // Numero sits between the reserve and Texto. The example passes an empty string there, which is
  // allowed because the incoming value is never read. After the call it holds the report's
  // six-digit COO, or ERRO.
  docs.push_back(Op(
      "Conferencia_Formatada", kNonFiscal,
      "Prints a conference text as one gerencial report and gives its number.",
      "As Relatorio_Generico, with the receipt number (COO) read right after the opening handed "
      "back in Numero, and the document recorded as \"CM\" when the close succeeded. Any error of "
      "the host runtime on the way answers false; Numero keeps what it got by then.",
      {Scheme(), Key1(), Key2(), DocKey(), Unused("Reservado", "text"),
       Arg("Numero", "text", "out",
           "Receives the report's receipt number (COO, six digits), or \"ERRO\" when it could not "
           "be read; the incoming value is not read."),
       In("Texto", "text", "The conference's lines (46 columns), each ended by a line feed.")},
      "The result of the close: true when the report was closed (and recorded).",
      Steps(
          {R"({"call": "Conferencia_Formatada", "args": ["002", "CAIXA-001", "TURNO-1", "CONF-0002", "", "", "CONFERENCIA DE MESA 12\nTotal: 45,90\n"]})"})));

  // The example records only after a complete open-feed-close cycle, so the counters read for RG
  // (COO, GNF and GRG) are those of that report. Recording after another document had printed
  // would pick up that document's counters instead.
  docs.push_back(Op(
      "GravaDocumentosNaoFiscais", kNonFiscal,
      "Records a printed non-fiscal document with the host.",
      "Reads the printer's counters for TipoDoc and hands one record to the host's "
      "setDocNaoFiscaisECF: ChaveDoc, the receipt number (COO), the non-fiscal operations "
      "counter (GNF; empty for \"NC\"), the gerencial report counter (GRG; read for \"RG\", "
      "\"RV\" and \"CM\") or the credit/debit slip counter (CDC; read for \"CC\"), TipoDoc, "
      "Extra, the computer's date and time and the fiscal movement date (no time of day). "
      "Counters not read are empty; each is the printer's text as answered. Call it right after "
      "the document was printed, so that the counters are the document's. The document "
      "operations record their own documents; a host calls it for a document it printed itself "
      "with the report cycle. Never raises: a failure is shown to the operator (dialog kind 3) "
      "and nothing is recorded.",
      {DocKey(), Scheme(),
       In("TipoDoc", "text",
          "The document's type: \"RG\" gerencial report, \"CM\" formatted conference, \"RV\" "
          "(read as \"RG\"), \"CC\" credit or debit slip, \"NC\" receipt cancellation; any "
          "other code records the COO and the GNF only."),
       In("Extra", "text", "Handed to the record unchanged (the driver's own callers pass \"\").")},
      "",
      Steps({kOpenReport,
             R"({"call": "Usa_CompNFis", "args": ["002", "CONTAGEM DE CAIXA\nGAVETA 1: OK\n"]})",
             R"({"call": "FechRelatGerenc", "args": ["002", true, false]})",
             R"({"call": "GravaDocumentosNaoFiscais", "args": ["CONF-0003", "002", "RG", ""]})"})));

  // The example needs a closed fiscal receipt that is the printer's last one, hence the three-step
  // prefix. That receipt is number 000001, paid in Dinheiro for 10,00, and the call asks for
  // 00000000001000, which is 1000 cents or 10,00. The at-least-Valor condition therefore holds
  // exactly.
  docs.push_back(Op(
      "Abre_Comp_NFiscalVinc", kNonFiscal,
      "Opens a linked non-fiscal receipt for a payment of a fiscal receipt.",
      "Opens a comprovante n\xE3o fiscal vinculado (IBM_FI_AbreComprovanteNaoFiscalVinculado) tied "
      "to the fiscal receipt Numero and to one of its payments: the fiscal receipt must be the "
      "last one, closed with the payment form FormaPgto for at least Valor, and nothing may be "
      "open. Feed it with Usa_CompNFis and close it with Fecha_Comp_NFiscalVinc. The code is "
      "kept in inRetorno; a refusal is shown when the till is attended.",
      {Scheme(),
       In("FormaPgto", "text",
          "The payment form's name as programmed in the printer (callers cut it to 16 "
          "characters)."),
       In("Valor", "text",
          "The amount as 14 digits in cents without separator (\"00000000001000\" is 10,00)."),
       In("Numero", "text",
          "The fiscal receipt's number (COO, six digits), as Nr_Cupom reads it.")},
      "True when the printer opened the linked receipt.",
      Steps(
          {kOpenReceipt, kSellItem, kPayCash,
           R"({"call": "Abre_Comp_NFiscalVinc", "args": ["002", "Dinheiro", "00000000001000", "000001"]})"})));

  // The example opens the linked receipt as the entry above does, feeds a single line and closes
  // it. Unlike the opening, a refused close is shown whether or not the till is attended.
  docs.push_back(Op(
      "Fecha_Comp_NFiscalVinc", kNonFiscal, "Closes the open linked non-fiscal receipt.",
      "Needs an open linked receipt (Abre_Comp_NFiscalVinc). Sends "
      "IBM_FI_FechaComprovanteNaoFiscalVinculado; a refusal is always shown to the operator.",
      {Scheme()}, "True when the printer closed the linked receipt.",
      Steps(
          {kOpenReceipt, kSellItem, kPayCash,
           R"({"call": "Abre_Comp_NFiscalVinc", "args": ["002", "Dinheiro", "00000000001000", "000001"]})",
           R"({"call": "Usa_CompNFis", "args": ["002", "VIA DO CLIENTE\n"]})",
           R"({"call": "Fecha_Comp_NFiscalVinc", "args": ["002"]})"})));

  // The example stands alone because nothing may be open on the printer. It sends 00000000000500,
  // which is 500 cents or 5,00, on totalizer 02, paid in Dinheiro.
  docs.push_back(Op(
      "Cupom_NFiscNVinc", kNonFiscal,
      "Registers a non-fiscal receipt of an amount on a non-fiscal totalizer.",
      "Sends IBM_FI_RecebimentoNaoFiscal: one recebimento n\xE3o fiscal of Valor on the totalizer, "
      "paid with FormaPgto, printed as a document of its own. The totalizer indexes come from "
      "CarregaTotalizador (IdTotCompCred for credit purchases, IdTotCancCred for credit "
      "cancellations). Nothing may be open on the printer. The code is kept in inRetorno; a "
      "refusal is shown when the till is attended.",
      {Scheme(),
       In("Totalizador", "text",
          "The non-fiscal totalizer's index text (\"01\"..\"99\"), as CarregaTotalizador gave "
          "it."),
       In("Valor", "text",
          "The amount as 14 digits in cents without separator (\"00000000000500\" is 5,00)."),
       In("FormaPgto", "text", "The payment form's name as programmed in the printer.")},
      "True when the printer registered the receipt.",
      Steps(
          {R"({"call": "Cupom_NFiscNVinc", "args": ["002", "02", "00000000000500", "Dinheiro"]})"})));

  // The example prints one card transaction after the standard receipt. Modo 1 is not 2 and
  // Vinculado is N, so a linked receipt opens with a first copy. TipoTerminal PDV is neither APC
  // nor TAA, so the second copy follows. FormaPgto Dinheiro and Valor 10.0 match the payment of
  // the last receipt, as a linked receipt requires. The sixteen args fill the sixteen list
  // entries, with nulls for the two reserved lists.
  docs.push_back(Op(
      "ImprimeTef", kNonFiscal, "Prints the card-transaction (TEF) slips of a sale.",
      "Called after the fiscal receipt of a sale paid by card. Checks the printer first (an "
      "attended till is asked \"Impressora n\xE3o responde. Imprimir novamente?\" and may try "
      "again). Then opens one document: with Modo 2 a gerencial report recorded as \"RG\"; "
      "otherwise, for the receipt number read from the printer, a linked receipt of the first 16 "
      "characters of FormaPgto and Valor when Vinculado is \"N\", or a gerencial report when it "
      "is not, recorded as \"CC\". A refused opening on an attended till asks the same question "
      "and, on yes, tries again with a gerencial report (\"RG\"); an opening whose answer was "
      "lost and whose outcome the printer cannot tell is never tried again: the operator is told "
      "to check the printer and the result is false. Then per transaction k: the first copy "
      "(entry k of PrimeirasVias) when Vinculado is \"N\"; the second copy (entry k of "
      "SegundasVias) after a pause, unless TipoTerminal is \"APC\" or \"TAA\", the list lacks "
      "it or the first copy failed. Each copy goes out four lines per feed; a refused feed drops "
      "the rest of that copy. The document is then closed.",
      {DocKey(), Key1(), Key2(), Scheme(),
       In("PrimeirasVias", "list",
          "The first copies, one slip text per card transaction (lines ended by a line feed); "
          "null counts as empty."),
       In("SegundasVias", "list",
          "The second copies, entry k belonging to the same transaction as entry k of "
          "PrimeirasVias; null counts as empty."),
       Unused("ReservaLista1", "list"), Unused("ReservaLista2", "list"),
       In("Numero", "text", "Not read: the linked receipt takes the number the printer reports."),
       In("FormaPgto", "text",
          "The card payment form's name as programmed in the printer (first 16 characters "
          "used)."),
       Unused("ReservaTexto", "text"), Unused("ReservaReal", "number"),
       In("Valor", "number", "The amount of the linked receipt."),
       In("Modo", "integer", "2: print into a gerencial report; any other value: see Vinculado."),
       In("Vinculado", "text",
          "\"N\": a linked receipt with first and second copies; anything else: a gerencial "
          "report with the second copies only."),
       In("TipoTerminal", "text",
          "\"APC\" or \"TAA\" (self-service terminals) print no second copies; any other "
          "value prints them.")},
      "False when the printer is not ready, PrimeirasVias is empty, the document could not be "
      "opened, or a feed was refused (a slip did not print whole); true otherwise.",
      Steps(
          {kOpenReceipt, kSellItem, kPayCash,
           R"({"call": "ImprimeTef", "args": ["TEF-0001", "CAIXA-001", "TURNO-1", "002", {"list": ["COMPROVANTE DE PAGAMENTO - CARTAO\nVALOR: R$ 10,00\nAUTORIZACAO: 123456\n"]}, {"list": ["VIA DO ESTABELECIMENTO\nVALOR: R$ 10,00\nASSINATURA: ____________\n"]}, null, null, "", "Dinheiro", "", 0.0, 10.0, 1, "N", "PDV"]})"})));

  // EAN13 pads to 12 characters, and the example's data already has 12 digits, so it goes out
  // unchanged. A value of 123 would go out as 000000000123, with nine zeros on the left. The 0
  // fills the ignored integer position.
  docs.push_back(Op(
      "CodigoBarra", kNonFiscal, "Prints a barcode in a gerencial report.",
      "Opens a gerencial report (its result not examined), then prints Dados as a barcode of "
      "kind Tipo. Kinds with a fixed width get Dados padded on the left with zeros to it "
      "(CODABAR 8, CODE128 16, EAN13 12, EAN8 7, ISBN 9, ITF 14, MSI 7, PLESSEY 7, UPCA 11); "
      "CODE39, CODE93 and UPCE are sent as given. Any other kind (lower case included) prints "
      "nothing and counts as accepted. On success the report is closed; on a refusal the "
      "operator is told \"Erro ao enviar comando para a impressora.\" and the report stays open "
      "(close it with FechRelatGerenc). Nothing may be open on the printer before.",
      {Scheme(), Key1(), Key2(), Unused("NaoUsado", "integer"),
       In("Dados", "text", "The barcode's data."),
       In("Tipo", "text",
          "\"CODABAR\", \"CODE128\", \"CODE39\", \"CODE93\", \"EAN13\", \"EAN8\", \"ISBN\", "
          "\"ITF\", \"MSI\", \"PLESSEY\", \"UPCA\" or \"UPCE\" (exact case).")},
      "True when the printer accepted the barcode (or the kind is unknown) and the report was "
      "closed; false on a refusal.",
      Steps(
          {R"({"call": "CodigoBarra", "args": ["002", "CAIXA-001", "TURNO-1", 0, "789100010010", "EAN13"]})"})));

  // This uses the same line-based chunked feed as Relatorio_Generico but takes no ChaveDoc, since
  // the slip is never recorded. The example is a three-line slip, each line ended by a line feed.
  docs.push_back(Op(
      "Cupom_Troca", kNonFiscal, "Prints the host's exchange slip as one gerencial report.",
      "Opens a gerencial report (Chave1 and Chave2 recorded with GravaCER), feeds Texto in "
      "chunks of whole lines of about 500 bytes and closes the report. The slip is not recorded "
      "as a document. Nothing may be open on the printer before.",
      {Scheme(), Key1(), Key2(),
       In("Texto", "text", "The exchange slip's lines (46 columns), each ended by a line feed.")},
      "The result of the close: true when the report was closed.",
      Steps(
          {R"({"call": "Cupom_Troca", "args": ["002", "CAIXA-001", "TURNO-1", "CUPOM DE TROCA\nProduto: ARROZ TIPO 1 5KG\nPrazo para troca: 30 dias\n"]})"})));
  // Hands the section's entries to DocumentOperationDocs, which moves them into the combined list.
  return docs;
}

// ---- Printer commands ----

std::vector<OperationDoc> CommandDocs() {
  std::vector<OperationDoc> docs;
  // The example opens the drawer first, so the query follows a drawer command. The result is a
  // two-character state text rather than a boolean, and the empty text is what tells a failed
  // query apart from a closed drawer.
  docs.push_back(
      Op("Estado_Gaveta_Imp", kCommands, "Tells whether the cash drawer is open.",
         "Queries the drawer (IBM_FI_VerificaEstadoGaveta); the state is read into inRetorno. The "
         "return analysis shows its conditions to the operator and cancels a fiscal receipt the "
         "printer reports open.",
         {Unused("NaoUsado", "text")},
         "\"01\" when the printer reports the drawer open (state 1; a printer that writes no "
         "state counts as open), \"00\" for any other state, \"\" when the query failed.",
         Steps({R"({"call": "Abre_Gaveta_Imp", "args": ["002", false]})",
                R"({"call": "Estado_Gaveta_Imp", "args": [""]})"})));

  // The false in the example fills the ignored boolean position.
  docs.push_back(
      Op("Abre_Gaveta_Imp", kCommands, "Opens the cash drawer.",
         "Sends IBM_FI_AcionaGaveta; the return analysis shows its conditions to the operator.",
         {Scheme(), Unused("NaoUsado", "boolean")}, "True when the printer accepted the command.",
         Steps({R"({"call": "Abre_Gaveta_Imp", "args": ["002", false]})"})));

  // Modo goes to the printer without any check, so a value other than 0 or 1 reaches it as given.
  // The example asks for a full cut.
  docs.push_back(
      Op("Guilhotina", kCommands, "Cuts the paper.",
         "Sends IBM_FI_AcionaGuilhotinaMFD with Modo unchanged. Nothing is shown to the operator.",
         {Unused("NaoUsado", "text"),
          In("Modo", "integer", "0 full cut, 1 partial cut (sent to the printer unchanged).")},
         "True when the printer accepted the cut.",
         Steps({R"({"call": "Guilhotina", "args": ["", 0]})"})));

  // The answer tests the bit whose value is 4: flags 5 (4 + 1) read true and flags 3 (2 + 1) read
  // false. The example switches daylight saving first so that the bit is set when it is read.
  docs.push_back(Op(
      "Estado_HorVerao", kCommands, "Tells whether daylight saving is set in the printer.",
      "Reads the printer's fiscal flags (IBM_FI_FlagsFiscais); a refusal is shown to the "
      "operator, but the answer is the flag bit whatever the return analysis said. A failed "
      "query that leaves the flags untouched reads as false. The example switches daylight saving "
      "on first (Muda_Horario), so its answer is true.",
      {Unused("NaoUsado", "text")},
      "True when bit value 4 of the fiscal flags (daylight saving, hor\xE1rio de ver\xE3o) is set.",
      Steps({R"({"call": "Muda_Horario", "args": [""]})",
             R"({"call": "Estado_HorVerao", "args": [""]})"})));

  // The example stands alone. Whether the printer accepts the switch depends on its fiscal day
  // having no movement yet, so the same call made after the day's first document answers false.
  docs.push_back(
      Op("Muda_Horario", kCommands, "Switches the printer's daylight saving on or off.",
         "Sends IBM_FI_ProgramaHorarioVerao; the code is kept in inRetorno and nothing is shown to "
         "the operator. The printer accepts the switch only while its fiscal day has no movement "
         "(right after a Z reduction, or before the first document of the day); later it answers "
         "false.",
         {Unused("NaoUsado", "text")}, "True when the printer accepted the switch.",
         Steps({R"({"call": "Muda_Horario", "args": [""]})"})));
  return docs;
}

// ---- Cash ----

// The host tables of a withdrawal receipt (GeraReciboSangria).
constexpr const char* kWithdrawalReceipt =
    R"({"call": "GeraReciboSangria", "args": ["", "SANGRIA-0001", "CAIXA-001", "TURNO-1", "0001", 0, "",
    {"table": {"fields": [{"name": "NRENVELOPE", "type": "string", "size": 6}, {"name": "NMTIPORECE", "type": "string", "size": 40}, {"name": "VRFECHADIG", "type": "float"}, {"name": "VRFECHAINF", "type": "float"}], "rows": [["000017", "Dinheiro", 20.0, 20.0]]}},
    {"table": {"fields": []}},
    {"table": {"fields": [{"name": "VRTOTAL", "type": "float"}], "rows": []}},
    {"table": {"fields": [{"name": "CDSUPERVISOR", "type": "string", "size": 6}, {"name": "NMSUPERVISOR", "type": "string", "size": 40}, {"name": "CDOPERADOR", "type": "string", "size": 6}, {"name": "NMOPERADOR", "type": "string", "size": 40}], "rows": [["12", "CARLOS", "7", "ANA"]]}},
    {"table": {"fields": [{"name": "IDTIPOREG", "type": "string", "size": 1}, {"name": "NMTIPORECE", "type": "string", "size": 40}, {"name": "VRSAIDA", "type": "float"}], "rows": [["1", "Dinheiro", 20.0]]}},
    {"table": {"fields": [{"name": "IDTIPOREG", "type": "string", "size": 1}, {"name": "NMTIPORECE", "type": "string", "size": 40}, {"name": "VRSAIDA", "type": "float"}], "rows": [["1", "Dinheiro", 20.0]]}},
    {"table": {"fields": [{"name": "VRTOTAL", "type": "float"}], "rows": []}},
    {"table": {"fields": [{"name": "VRCARGACREDITO", "type": "float"}], "rows": [[0.0]]}},
    {"date": "2026-12-10T18:00:00"}, true, false, false,
    {"table": {"fields": []}}, {"table": {"fields": []}}, {"table": {"fields": []}}, {"table": {"fields": []}}, false,
    {"table": {"fields": [{"name": "CDTIPORECE", "type": "string", "size": 3}, {"name": "NMTIPORECE", "type": "string", "size": 40}], "rows": [["001", "Dinheiro"]]}},
    "N", "N", "N", "S", "002", true, false, false, "Fim do turno", ""]})";

std::vector<OperationDoc> CashDocs() {
  // The cash examples build on one another: a supply, then a withdrawal from it, then the receipt
  // of that withdrawal.
  std::vector<OperationDoc> docs;
  // 50.0 is sent as 50 with two decimals and the host's decimal separator. A Valor of 0 or -5
  // sends nothing and still answers true, so true alone does not prove that anything was
  // registered.
  docs.push_back(Op(
      "Suprimento", kCash, "Registers a cash supply (money put into the drawer).",
      "Sends IBM_FI_Suprimento with Valor formatted \"0.00\" (the host's decimal separator) and "
      "the payment form \"Dinheiro\"; the printer prints the non-fiscal receipt. A value of zero "
      "or below sends nothing. A refusal is shown by the return analysis and then as \"Erro ao "
      "enviar comando para a impressora.\". Nothing may be open on the printer.",
      {Unused("NaoUsado", "text"), Scheme(), In("Valor", "number", "The amount supplied.")},
      "True when the printer registered the supply or nothing was sent; false on a refusal.",
      Steps({R"({"call": "Suprimento", "args": ["", "002", 50.0]})"})));

  // The example supplies 50,00 first so that the withdrawal of 20,00 stays within what the drawer
  // holds. A Valor of zero goes out as 0,01, while -5 goes out with two decimals and its sign
  // kept.
  docs.push_back(
      Op("Sangria", kCash, "Registers a cash withdrawal (money taken out of the drawer).",
         "Sends IBM_FI_Sangria with Valor formatted \"0.00\"; a value of exactly zero is sent as "
         "0,01 and a negative one unchanged. A refusal (for example more than the drawer holds) is "
         "shown as for Suprimento. Nothing may be open on the printer.",
         {Unused("NaoUsado", "text"), Scheme(), In("Valor", "number", "The amount withdrawn.")},
         "True when the printer registered the withdrawal; false on a refusal.",
         Steps({R"({"call": "Suprimento", "args": ["", "002", 50.0]})",
                R"({"call": "Sangria", "args": ["", "002", 20.0]})"})));

  // The example's 35 args fill the 35 list entries in order. NrEcf is 0001, ParametroZ 0 and
  // Numero empty, so it receives the report's COO. ImprimeRecibo is true, PermiteZ and PedeZ
  // false, LeituraX N (no X reading), ColunaEnvelope S, SoDigitados true and Repeticao false. With
  // SoDigitados only the receipt prints, using VRFECHADIG 20.0, the same 20,00 the withdrawal
  // took, and the result is false.
  docs.push_back(Op(
      "GeraReciboSangria", kCash, "Prints the withdrawal receipt and the till-closing documents.",
      "Copies Sangrias, ListaSangria, OperadorSup, MovAbertura and TiposRece into the data "
      "module (a rerun, Repeticao, copies only MovTotal and prints from what the earlier run "
      "left). With ImprimeRecibo: an X reading first when LeituraX is \"S\"; then one gerencial "
      "report (recorded as \"RG\") with the receipt in two copies (\"RECIBO SAIDA NUMERARIO\" "
      "signed by the supervisor, \"SAIDA DE NUMERARIO - SANGRIA\" by the operator). With "
      "SoDigitados that is all: the report is closed and the result is false. Otherwise the "
      "product report of the period (Relatorio_Produto with PerguntaProduto and ModoProduto) "
      "and the closing report (sales, credit purchases, withdrawals, contra-vales, supplies and "
      "the surplus or shortage) follow. Then, unless SoDigitados, the operator is asked (unless "
      "a rerun) \"Deseja abrir o caixa?\" (yes: the result is true) and, when PermiteZ and "
      "PedeZ, \"Confirma impress\xE3o da redu\xE7\xE3o z?\" (no, or either flag false: the result "
      "is "
      "false); then \"Confirma impress\xE3o dos relat\xF3rios de fechamento?\" (the product and "
      "closing reports of the whole day); finally, unless a rerun, the coming reduction is "
      "exported (ExportRedZ with NrEcf and ParametroZ) into RedZ, FormRedZ, ImpostoRedZ and "
      "TotNFisRedZ and FezZ becomes true. The Z reduction itself is the host's next call "
      "(Reducao_Z_Imp). Printer refusals are shown by the report cycle and printing goes on. "
      "The example prints the withdrawal receipt alone (SoDigitados), so its result is false.",
      {Unused("NaoUsado", "text"),
       DocKey(),
       Key1(),
       Key2(),
       In("NrEcf", "text", "The printer's number, written into the exported Z tables."),
       In("ParametroZ", "integer", "Handed to ExportRedZ (not read there)."),
       Arg("Numero", "text", "in/out",
           "Receives the number (COO) of the first document printed, unless it already holds "
           "one; a successful X reading always sets it."),
       In("Sangrias", "table",
          "The withdrawn payment forms: NRENVELOPE (envelope), NMTIPORECE, VRFECHADIG (typed "
          "by the operator), VRFECHAINF (informed by the system), one row each."),
       In("ListaSangria", "table", "The withdrawal list, copied into the data module, not read."),
       Arg("ProdutosAbertura", "table", "in/out",
           "The products sold since the till opened, for the product report (Relatorio_Produto "
           "fields; VRTOTAL summed)."),
       In("OperadorSup", "table",
          "CDSUPERVISOR, NMSUPERVISOR, CDOPERADOR, NMOPERADOR of its first row: who signs the "
          "receipt."),
       In("MovTotal", "table",
          "The movements of the whole day: IDTIPOREG (\"1\"/\"5\" withdrawal, \"2\" "
          "contra-vale issued, \"3\" supply, \"4\" contra-vale received), NMTIPORECE, "
          "VRSAIDA."),
       In("MovAbertura", "table", "The movements since the till opened, as MovTotal."),
       Arg("ProdutosDia", "table", "in/out",
           "The products sold during the whole day, for the day's product report (VRTOTAL "
           "summed)."),
       Arg("CompraCredito", "table", "in/out",
           "The credit purchases of the period in VRCARGACREDITO of its current row."),
       Unused("NaoUsado2", "date"),
       In("ImprimeRecibo", "boolean",
          "Print the receipt and the reports of the period; false goes straight to the "
          "questions."),
       In("PermiteZ", "boolean", "The Z reduction is allowed (with PedeZ, asks about it)."),
       Unused("NaoUsado3", "boolean"),
       Arg("RedZ", "table", "in/out",
           "Receives the exported summary row of the coming Z (ExportRedZ's ReducaoZ)."),
       Arg("FormRedZ", "table", "in/out", "Receives the exported payment-form rows."),
       Arg("ImpostoRedZ", "table", "in/out", "Receives the exported tax-rate rows."),
       Arg("TotNFisRedZ", "table", "in/out", "Receives the exported non-fiscal totalizer rows."),
       Arg("FezZ", "boolean", "out", "Becomes true when the coming Z was exported."),
       In("TiposRece", "table",
          "The host's payment types (CDTIPORECE, NMTIPORECE), handed to the Z export."),
       In("PerguntaProduto", "text",
          "For the product reports: \"N\" print, \"S\" ask the operator first, anything else "
          "print nothing."),
       In("ModoProduto", "text",
          "For the product reports: \"S\" grouped by taxation, otherwise a plain list."),
       In("LeituraX", "text", "\"S\": print an X reading before the receipt."),
       In("ColunaEnvelope", "text", "\"S\": the receipt's header has the envelope column."),
       Scheme(),
       In("SoDigitados", "boolean",
          "Print only the receipt, with the typed amounts (VRFECHADIG); otherwise the informed "
          "ones (VRFECHAINF) and everything else."),
       In("Repeticao", "boolean",
          "A rerun: no tables copied but MovTotal, no question about reopening or the Z, no "
          "export."),
       In("PedeZ", "boolean", "The host asks for the Z reduction (with PermiteZ)."),
       In("Motivo", "text", "The reason printed on the receipt (\"Motivo: \"), when given."),
       In("Observacao", "text",
          "The remark printed on the receipt (\"Observacao: \"), when given.")},
      "True only when the operator chose to reopen the till; false otherwise (always with "
      "SoDigitados).",
      Steps({R"({"call": "Suprimento", "args": ["", "002", 50.0]})",
             R"({"call": "Sangria", "args": ["", "002", 20.0]})", kWithdrawalReceipt})));
  return docs;
}

// ---- Reports ----

std::vector<OperationDoc> ReportDocs() {
  std::vector<OperationDoc> docs;
  // With Pergunta N the example prints without asking. Fechado true skips closing a caller's
  // report, and Modo S groups by taxation. The taxed item at rate 18 and the substitution item at
  // rate 0 fall into separate groups, with totals of 20,00 and 12,00. Numero starts empty and
  // receives the COO; the A fills an ignored position.
  docs.push_back(Op(
      "Relatorio_Produto", kReports, "Prints the products sold in a period.",
      "Loads Produtos into the data module. Pergunta \"N\" prints, \"S\" asks the operator "
      "\"Confirma impress\xE3o do Relat\xF3rio de Produtos?\" first, anything else prints nothing. "
      "When printing: a gerencial report the caller left open is closed first unless Fechado "
      "says it is closed already (Fechado becomes true); with products, a report is opened "
      "(Numero receives its COO), the list printed (Modo \"S\": grouped by tax type and rate "
      "with the totals per rate; otherwise a plain list with the totals of surcharges, "
      "discounts, quantity and value) and closed; in both cases the document is recorded as "
      "\"RG\".",
      {Unused("NaoUsado1", "text"), Unused("NaoUsado2", "text"), DocKey(), Key1(), Key2(),
       Arg("Numero", "text", "in/out", "Receives the number (COO) of the report printed."),
       In("Produtos", "table",
          "The products: CDPRODIMPFIS (or else CDPRODUTO), NMPRODUTO, QTPRODVEND, VRTOTAL, "
          "VRACRE, VRDESC, IDTPIMPOSFIS (\"T\" taxed, \"F\" substitution, \"N\" non-incidence, "
          "\"I\" exempt), VRPEALIMPFIS (the rate)."),
       In("Pergunta", "text", "\"N\" print, \"S\" ask first, anything else print nothing."),
       In("Modo", "text", "\"S\" grouped by taxation; anything else a plain list."), Scheme(),
       Arg("Fechado", "boolean", "in/out",
           "False when the caller left a gerencial report open (it is closed first); becomes "
           "true when the report is printed.")},
      "",
      Steps(
          {R"({"call": "Relatorio_Produto", "args": ["", "A", "PROD-0001", "CAIXA-001", "TURNO-1", "", {"table": {"fields": [{"name": "CDPRODIMPFIS", "type": "string", "size": 14}, {"name": "CDPRODUTO", "type": "string", "size": 14}, {"name": "NMPRODUTO", "type": "string", "size": 40}, {"name": "QTPRODVEND", "type": "float"}, {"name": "VRTOTAL", "type": "float"}, {"name": "VRACRE", "type": "float"}, {"name": "VRDESC", "type": "float"}, {"name": "IDTPIMPOSFIS", "type": "string", "size": 1}, {"name": "VRPEALIMPFIS", "type": "float"}], "rows": [["7891000100103", "", "ARROZ TIPO 1 5KG", 2.0, 20.0, 0.0, 0.0, "T", 18.0], ["7891000300307", "", "AGUA MINERAL 500ML", 6.0, 12.0, 0.0, 0.0, "F", 0.0]]}}, "N", "S", "002", true]})"})));

  // NrMesa 0012 has exactly four characters, so the table heading prints; 12 or 00123 would print
  // the tab heading instead. The example's line totals are 2 × 4,50 = 9,00 and 3 × 3,00 = 9,00.
  // The quantity and price are texts with a comma as separator, as STQTDE and STVALOR expect.
  docs.push_back(Op(
      "RegistroVenda", kReports,
      "Prints the items registered on a restaurant table or tab when it opens.",
      "Prints a gerencial report headed \"Relat\xF3rio de abertura da mesa\" (NrMesa of exactly "
      "four characters) or \"Relat\xF3rio de abertura da comanda\" (any other length), with the "
      "items of Itens and their line totals. Printer refusals are shown by the report cycle; "
      "the document is not recorded.",
      {Key1(), Key2(), Scheme(),
       In("Itens", "table",
          "The items: CDPROD, NMPROD, STQTDE and STVALOR (quantity and unit price as texts with "
          "the host's decimal separator)."),
       In("NrMesa", "text", "The table (four characters) or tab number.")},
      "Always true.",
      Steps(
          {R"({"call": "RegistroVenda", "args": ["CAIXA-001", "TURNO-1", "002", {"table": {"fields": [{"name": "CDPROD", "type": "string", "size": 14}, {"name": "NMPROD", "type": "string", "size": 40}, {"name": "STQTDE", "type": "string", "size": 10}, {"name": "STVALOR", "type": "string", "size": 10}], "rows": [["101", "CAFE EXPRESSO", "2", "4,50"], ["205", "PAO DE QUEIJO", "3", "3,00"]]}}, "0012"]})"})));

  // The example's rows make two sections: RES starts a tables section, and CMD 45, which begins
  // with none of RES, PKR or DLV, starts a tabs section because the kind changes. Kinds are taken
  // in row order, so a host that interleaves them gets a new section at every change. With at
  // least one row listed the result is true.
  docs.push_back(Op(
      "ImprimeMesasAbertas", kReports, "Lists the restaurant tables and tabs still open.",
      "Prints a gerencial report \"Mesas Abertas\" with the date of issue and the rows of "
      "Linhas in sections by kind: DSCOMANDA beginning \"RES\" or \"PKR\" are tables, \"DLV\" "
      "delivery tabs, anything else tabs; a new section each time the kind changes. Errors of "
      "the host runtime are caught (the result is then false).",
      {Arg("TabelaReserva", "table", "in/out", "Not used."), Key1("Chave1"), Key2("Chave2"),
       Scheme(), Unused("Reserva1", "text"), Unused("Reserva2", "text"),
       In("Linhas", "table",
          "The open tables and tabs: DSCOMANDA, NRMESA, DTHRABERMESA (printed as its text).")},
      "True when at least one row was listed; false with no rows or when anything failed on the "
      "way.",
      Steps(
          {R"({"call": "ImprimeMesasAbertas", "args": [{"table": {"fields": []}}, "CAIXA-001", "TURNO-1", "002", "", "", {"table": {"fields": [{"name": "DSCOMANDA", "type": "string", "size": 20}, {"name": "NRMESA", "type": "string", "size": 4}, {"name": "DTHRABERMESA", "type": "string", "size": 20}], "rows": [["RES", "0012", "10/12/2026 12:30"], ["CMD 45", "", "10/12/2026 12:40"]]}}]})"})));

  // The example moves two items from 0007 to 0012. NRMESADSCOMORIT holds the origin and NRMESA the
  // destination, so the column named after the table is the destination, not the origin.
  docs.push_back(Op(
      "imprimeProdutosTransf", kReports,
      "Lists the products moved from one table or tab to another.",
      "Prints a gerencial report with the date of issue and, per transfer (origin and "
      "destination), a heading \"Mes Origem: ... -> Mesa Destino: ...\" and its products. The "
      "document is not recorded.",
      {Key1(), Key2(), Scheme(), Unused("Reserva1", "text"), Unused("Reserva2", "text"),
       In("Linhas", "table",
          "The moved products: NRMESA (destination), NRMESADSCOMORIT (origin), CDPRODUTO, "
          "NMPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN.")},
      "",
      Steps(
          {R"({"call": "imprimeProdutosTransf", "args": ["CAIXA-001", "TURNO-1", "002", "", "", {"table": {"fields": [{"name": "NRMESA", "type": "string", "size": 4}, {"name": "NRMESADSCOMORIT", "type": "string", "size": 20}, {"name": "CDPRODUTO", "type": "string", "size": 14}, {"name": "NMPRODUTO", "type": "string", "size": 40}, {"name": "QTPRODCOMVEN", "type": "float"}, {"name": "VRPRECCOMVEN", "type": "float"}], "rows": [["0012", "0007", "101", "CAFE EXPRESSO", 2.0, 4.5]]}}]})"})));

  // This behaves as Relatorio_Generico, but the keys come first and ChaveDoc precedes Texto. Its
  // args array therefore cannot be used for that operation, and neither can that operation's be
  // used here.
  docs.push_back(Op(
      "imprimeTipoRece", kReports,
      "Prints the host's list of payment types as one gerencial report.",
      "As Relatorio_Generico with the arguments in another order: the text is fed in chunks of "
      "whole lines of 500 bytes or more, and the report is recorded as \"RG\" when it closed.",
      {Key1(), Key2(), Scheme(), DocKey(),
       In("Texto", "text", "The lines to print (46 columns), each ended by a line feed."),
       Unused("Reserva", "text")},
      "The result of the close: true when the report was closed (and recorded).",
      Steps(
          {R"({"call": "imprimeTipoRece", "args": ["CAIXA-001", "TURNO-1", "002", "TIPOS-0001", "001 Dinheiro\n002 Cartao Credito\n", ""]})"})));
  return docs;
}

// ---- Consumer accounts ----

constexpr const char* kSlipProducts =
    R"({"table": {"fields": [{"name": "CDARVPROD", "type": "string", "size": 14}, {"name": "NMPRODUTO", "type": "string", "size": 40}, {"name": "QTPRODCOMVEN", "type": "float"}, {"name": "VRPRECCOMVEN", "type": "float"}], "rows": [["7891000100103", "ARROZ TIPO 1 5KG", 1.0, 10.0]]}})";

// Builds an example call text with 002 as the scheme and kSlipProducts as the products, followed
// by middle as the remaining arguments. middle must therefore begin with the argument after
// Produtos and carry no trailing comma. For example, SlipStep("X", "1") gives a call of X with the
// args 002, the product table and 1.
std::string SlipStep(const char* call, const std::string& middle) {
  // The leading std::string makes every following + a string concatenation. Starting from two
  // const char* literals would be pointer addition, which does not compile.
  return std::string(R"({"call": ")") + call + R"(", "args": ["002", )" + kSlipProducts + ", " +
         middle + "]}";
}

std::vector<OperationDoc> AccountDocs() {
  // The slip examples follow the standard receipt prefix; the balance listings stand alone or
  // follow a Cabecalho call.
  std::vector<OperationDoc> docs;
  // The arguments after Produtos follow list order. Valor 10.0 and Dinheiro match the receipt
  // kPayCash closed, and the empty SenhaPedido prints no password line. SaldoAnterior 50.0 with no
  // subsidy or complement and ModoSaldo 1 gives a final balance of 50 + 0 + 0 − 10 = 40.
  // ModoLimite N prints no limit line, and null fills the ignored last position.
  const std::string debit_slip = SlipStep(
      "Comp_DebitoCons",
      R"(10.0, "Dinheiro", "4471", "ANA SOUZA", "EMPRESA EXEMPLO", "SETOR ADMINISTRATIVO", "", 50.0, 0.0, 0.0, "1", "", "N", "", "", null)");
  // The product line totals are cut to the cent, not rounded, so a line of 3 × 3,335 = 10,005
  // prints as 10,00. The example slip has one product of 1 × 10,00, whose line total equals Valor.
  docs.push_back(
      Op("Comp_DebitoCons", kAccounts,
         "Prints the slip of a sale charged to a consumer's debit account.",
         "Call it right after the fiscal receipt of the sale, closed with the payment form "
         "FormaPgto. Opens a linked receipt of Valor on the first 16 characters of FormaPgto for "
         "the current receipt and prints (46 columns) the client, the consumer, the products with "
         "their line totals (cut to the cent), the total, the rest of the day and/or month limit "
         "after this sale (ModoLimite), the order password, the final balance "
         "(SaldoAnterior + Subsidio + Complemento - Valor, unless ModoSaldo is \"2\"), TextoLivre, "
         "the subsidy and the complement; then closes it. A value that rounds to zero or less "
         "prints nothing. A refused feed leaves the linked receipt open (the next port opening "
         "closes it).",
         {Scheme(),
          In("Produtos", "table",
             "The products of the sale: CDARVPROD, NMPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN."),
          In("Valor", "number", "The amount charged to the account."),
          In("FormaPgto", "text", "The payment form of the fiscal receipt (first 16 characters)."),
          In("Matricula", "text", "The consumer's registration number."),
          In("NomeConsumidor", "text", "The consumer's name."),
          In("Cliente", "text", "The client (company) line."),
          In("Cliente2", "text", "The client's second line."),
          In("SenhaPedido", "text", "The order password; empty prints no password line."),
          In("SaldoAnterior", "number", "The account balance before the sale."),
          In("Subsidio", "number", "The subsidy of the sale (printed when above zero)."),
          In("Complemento", "number", "The complement of the sale (printed when above zero)."),
          In("ModoSaldo", "text", "\"2\": no final-balance line; anything else prints it."),
          In("TextoLivre", "text", "A free text printed at the end when not empty."),
          In("ModoLimite", "text",
             "\"D\" the day limit's rest, \"M\" the month's, \"T\" both, \"N\" none."),
          In("LimiteDia", "text", "The day limit (a number as text; empty counts as 0)."),
          In("LimiteMes", "text", "The month limit (a number as text; empty counts as 0)."),
          Unused("NaoUsado", "any")},
         "True when the slip was printed and closed, or nothing had to be printed; false when the "
         "linked receipt did not open or a feed was refused.",
         Steps({kOpenReceipt, kSellItem, kPayCash, debit_slip})));

  // Saldos comes right after Produtos, and its one family holds 30.0. With ModoSaldo 1 each family
  // with a balance gets its own line, less what the sale took from it; ModoSaldo 0 would print one
  // line including every family's balance instead. The list ends at ModoSaldo, since this slip has
  // no limit or free-text arguments.
  const std::string credit_slip = SlipStep(
      "Imp_CompVenCred",
      R"({"table": {"fields": [{"name": "CDFAMILISALD", "type": "string", "size": 4}, {"name": "NMFAMILISALD", "type": "string", "size": 30}, {"name": "VRSALDCONFAM", "type": "float"}], "rows": [["01", "LANCHES", 30.0]]}}, 10.0, "Dinheiro", "4471", "ANA SOUZA", "EMPRESA EXEMPLO", "", "", 50.0, 0.0, 0.0, "1")");
  // The title literal is split after the \xE9 escape because a hexadecimal escape takes every hex
  // digit that follows it. Written as one literal, the d would join the escape as \xE9d instead of
  // following it as a letter.
  docs.push_back(
      Op("Imp_CompVenCred", kAccounts, "Prints the slip of a sale paid with personal credit.",
         "As Comp_DebitoCons at 48 columns, titled \"Venda - Cr\xE9"
         "dito Pessoal\", without limits and "
         "free text, and with a balance section chosen by ModoSaldo: \"0\" one final-balance line "
         "including every family's balance, \"1\" one line per family with a balance (less what "
         "the sale took from it), \"2\" none. Call it right after the fiscal receipt of the sale.",
         {Scheme(),
          In("Produtos", "table",
             "The products of the sale: CDARVPROD, NMPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN."),
          In("Saldos", "table",
             "The consumer's family balances: CDFAMILISALD, NMFAMILISALD, VRSALDCONFAM."),
          In("Valor", "number", "The amount of the sale."),
          In("FormaPgto", "text", "The payment form of the fiscal receipt (first 16 characters)."),
          In("Matricula", "text", "The consumer's registration number."),
          In("NomeConsumidor", "text", "The consumer's name."),
          In("Cliente", "text", "The client (company) line."),
          In("Cliente2", "text", "The client's second line."),
          In("SenhaPedido", "text", "The order password; empty prints no password line."),
          In("SaldoAnterior", "number", "The balance before the sale."),
          In("Subsidio", "number", "The subsidy of the sale (printed when above zero)."),
          In("Complemento", "number", "The complement of the sale (printed when above zero)."),
          In("ModoSaldo", "text",
             "\"0\" one total balance line, \"1\" one line per family, \"2\" no balance.")},
         "True when the slip was printed and closed, or nothing had to be printed; false when the "
         "linked receipt did not open or a feed was refused.",
         Steps({kOpenReceipt, kSellItem, kPayCash, credit_slip})));

  // The example has one payment row of 20.0 in Dinheiro, so exactly one non-fiscal receipt is
  // registered and its result is the operation's. The printed new balance is 20 + 30 = 50. With
  // two rows, two receipts go out and only the second one's result comes back; with no row the
  // result is false.
  docs.push_back(Op(
      "Compr_CredPessoal", kAccounts, "Prints a purchase of personal credit (a deposit).",
      "Opens a gerencial report (recorded as \"RG\") with the deposit in two copies (the paper "
      "is cut after the first): \"COMPRA DE CREDITO\", the deposit number, consumer, family, "
      "the total of the payments and the new balance (total + SaldoAnterior). Then registers one "
      "non-fiscal receipt on the credit-purchase totalizer (IdTotCompCred, from "
      "CarregaTotalizador) per row of Pagamentos. Nothing may be open on the printer before.",
      {Unused("NaoUsado1", "text"),
       Unused("NaoUsado2", "text"),
       DocKey(),
       Key1(),
       Key2(),
       Scheme(),
       Unused("NaoUsado7", "text"),
       Unused("NaoUsado8", "text"),
       Arg("Pagamentos", "table", "in/out",
           "The payments of the deposit: VRMOVIVEND (amount) and NMTIPORECE (payment form as "
           "programmed in the printer, first 16 characters), one row each."),
       In("SaldoAnterior", "number", "The credit balance before the deposit."),
       In("NomeConsumidor", "text", "The consumer's name."),
       In("NrDeposito", "text", "The deposit number."),
       Unused("NaoUsado13", "text"),
       Unused("NaoUsado14", "text"),
       Unused("NaoUsado15", "text"),
       Unused("NaoUsado16", "text"),
       Unused("NaoUsado17", "text"),
       Unused("NaoUsado18", "text"),
       Unused("NaoUsado19", "text"),
       Unused("NaoUsado20", "text"),
       Unused("NaoUsado21", "text"),
       Unused("NaoUsado22", "text"),
       Unused("NaoUsado23", "text"),
       Arg("NaoUsado24", "text", "in/out", "Not used."),
       Arg("NaoUsado25", "text", "in/out", "Not used."),
       In("NomeFamilia", "text", "The consumer's family (balance group)."),
       Unused("NaoUsado27", "boolean"),
       Unused("NaoUsado28", "text")},
      "The result of the last non-fiscal receipt; false when the report does not open or there "
      "is no payment row.",
      Steps(
          {R"({"call": "Compr_CredPessoal", "args": ["", "", "CRED-0001", "CAIXA-001", "TURNO-1", "002", "", "", {"table": {"fields": [{"name": "VRMOVIVEND", "type": "float"}, {"name": "NMTIPORECE", "type": "string", "size": 40}], "rows": [[20.0, "Dinheiro"]]}}, 30.0, "ANA SOUZA", "0042", "", "", "", "", "", "", "", "", "", "", "", "", "", "LANCHES", false, ""]})"})));

  // The example cancels deposit 0042 for 20.0 with SaldoFinal 30.0, and both are printed as given:
  // the final balance comes from the caller, not from any calculation. The refund receipt follows
  // even when the report did not close, so a false close does not mean that no refund was
  // registered.
  docs.push_back(Op(
      "Cancela_Cred_Pessoal", kAccounts, "Prints the cancellation of a credit purchase.",
      "Opens a gerencial report with \"CANCELAMENTO DE COMPRA DE CREDITO\", the deposit number, "
      "client, consumer, family, Valor and SaldoFinal, closes it (recorded as \"RG\" when "
      "closed), then registers a non-fiscal receipt of Valor on the credit-cancellation "
      "totalizer (IdTotCancCred, from CarregaTotalizador), recorded as \"CC\" when accepted; the "
      "receipt is made even when the report did not close. Nothing may be open on the printer "
      "before.",
      {Unused("NaoUsado1", "text"), DocKey(), Key1(), Key2(), Scheme(),
       Arg("NaoUsado6", "text", "in/out", "Not used."),
       In("NrDeposito", "text", "The number of the deposit cancelled."),
       In("Cliente", "text", "The client (company)."), In("Consumidor", "text", "The consumer."),
       Unused("NaoUsado10", "text"),
       In("FormaPgto", "text", "The payment form of the refund, as programmed in the printer."),
       In("Valor", "number", "The amount cancelled."),
       In("SaldoFinal", "number", "The credit balance after the cancellation."),
       In("NomeFamilia", "text", "The consumer's family (balance group).")},
      "False when the report does not open; otherwise the result of the non-fiscal receipt.",
      Steps(
          {R"({"call": "Cancela_Cred_Pessoal", "args": ["", "CANC-0001", "CAIXA-001", "TURNO-1", "002", "", "0042", "EMPRESA EXEMPLO", "ANA SOUZA", "", "Dinheiro", 20.0, 30.0, "LANCHES"]})"})));

  // Shared by the Cabecalho and ImpSaldo examples. In order it passes Chave1, the scheme, Titulo,
  // Caixa 001 (which also becomes the second GravaCER key) and two reserves.
  constexpr const char* kHeading =
      R"({"call": "Cabecalho", "args": ["CAIXA-001", "002", "CONSULTA DE SALDO", "001", "", ""]})";
  // Its example leaves a report open, and ImpSaldo or Extrato must follow to close it.
  // SaldoNegativo issues the heading by itself and needs no prior Cabecalho.
  docs.push_back(
      Op("Cabecalho", kAccounts, "Opens a gerencial report with the heading of a balance listing.",
         "Opens a gerencial report (Chave1 and Caixa recorded with GravaCER) and prints the "
         "heading: Titulo, the till and the current date and time. The report stays open for "
         "ImpSaldo or Extrato, which close it.",
         {Key1(), Scheme(), In("Titulo", "text", "The listing's title (centred)."),
          In("Caixa", "text", "The till, printed and recorded as the second GravaCER key."),
          Unused("Reserva1", "text"), Unused("Reserva2", "text")},
         "", Steps({kHeading})));

  // The example lists LANCHES 30.0 and MERCEARIA 12.5, a total of 42.5, well under the 620-byte
  // cut. The rows are read from the table's current position, so a host that has moved the cursor
  // loses the rows before it. The whole text goes out in one feed, unlike Extrato's line-based
  // chunks.
  docs.push_back(Op(
      "ImpSaldo", kAccounts, "Prints a consumer's balance enquiry and closes the report.",
      "Needs the report opened by Cabecalho. Prints \">>> Consulta Saldo <<<\", Codigo - Nome, "
      "one line per family from the table's current row to its end and the total, in one feed "
      "cut at 620 bytes (a long list loses its end), then closes the report.",
      {Scheme(),
       Arg("Familias", "table", "in/out",
           "The balances per family: NMFAMILISALD and SALDOFAM, read from the current row on."),
       In("Codigo", "text", "The consumer's code."), In("Nome", "text", "The consumer's name.")},
      "Always true.",
      Steps(
          {kHeading,
           R"({"call": "ImpSaldo", "args": ["002", {"table": {"fields": [{"name": "NMFAMILISALD", "type": "string", "size": 30}, {"name": "SALDOFAM", "type": "float"}], "rows": [["LANCHES", 30.0], ["MERCEARIA", 12.5]]}}, "4471", "ANA SOUZA"]})"})));

  // The example has one type with one consumer at −12.5, so the heading prints with that type and
  // the result is true. Types are read from the current row, and each one filters Consumidores on
  // CDTIPOCONS. The filter is put back afterwards, so the host's table returns as it was passed.
  docs.push_back(Op(
      "SaldoNegativo", kAccounts, "Lists the consumers with a negative balance, by type.",
      "For each consumer type of Tipos from its current row, the consumers of Consumidores of "
      "that type (filtered on CDTIPOCONS; the filter is put back as it was) and their total. The "
      "heading (Cabecalho with Titulo and Caixa) comes with the first type that has consumers; "
      "the report is closed at the end. A type without consumers prints nothing.",
      {Key1(), Scheme(),
       Arg("Tipos", "table", "in/out", "The consumer types: CDTIPOCONS, NMTIPOCONS."),
       Arg("Consumidores", "table", "in/out",
           "The consumers: CDTIPOCONS, NMCONSUMIDOR, SALDONEGATIVO."),
       In("Titulo", "text", "The listing's title."),
       In("Caixa", "text", "The till (heading and second GravaCER key)."),
       Unused("Reserva1", "text"), Unused("Reserva2", "text")},
      "True when some type was printed; false prints and opens nothing.",
      Steps(
          {R"({"call": "SaldoNegativo", "args": ["CAIXA-001", "002", {"table": {"fields": [{"name": "CDTIPOCONS", "type": "string", "size": 4}, {"name": "NMTIPOCONS", "type": "string", "size": 30}], "rows": [["1", "FUNCIONARIOS"]]}}, {"table": {"fields": [{"name": "CDTIPOCONS", "type": "string", "size": 4}, {"name": "NMCONSUMIDOR", "type": "string", "size": 40}, {"name": "SALDONEGATIVO", "type": "float"}], "rows": [["1", "ANA SOUZA", -12.5]]}}, "SALDO NEGATIVO", "001", "", ""]})"})));

  // MERCEARIA at 0.0 is skipped because only non-zero balances print, so the example lists LANCHES
  // alone with a total of 30.0.
  docs.push_back(Op(
      "Saldo_CredPessoal", kAccounts, "Lists the personal-credit balances of the families.",
      "Prints a gerencial report with Titulo, one line per family whose balance is not zero, and "
      "the total; then closes it. Errors of the host runtime are caught (the result is then "
      "false).",
      {Key1(), Key2(), Scheme(), In("Titulo", "text", "The listing's title."),
       Arg("Familias", "table", "in/out", "The families: NMFAMILISALD, VRSALDCONFAM.")},
      "True; false when anything failed on the way.",
      Steps(
          {R"({"call": "Saldo_CredPessoal", "args": ["CAIXA-001", "TURNO-1", "002", "SALDO DE CREDITO PESSOAL", {"table": {"fields": [{"name": "NMFAMILISALD", "type": "string", "size": 30}, {"name": "VRSALDCONFAM", "type": "float"}], "rows": [["LANCHES", 30.0], ["MERCEARIA", 0.0]]}}]})"})));

  // The heading comes from the current row, while the product lines start at the first row. In the
  // example both are the same single row.
  docs.push_back(Op(
      "ImprimeProdBloq", kAccounts, "Lists the products blocked for consumers.",
      "Prints a gerencial report headed by NMFILIAL and CDLOJA of the table's current row, "
      "\">>> Produtos Bloqueados <<<\" and one line per product from the first; then closes it.",
      {Key1(), Key2(), Scheme(),
       Arg("Produtos", "table", "in/out",
           "The blocked products: NMFILIAL, CDLOJA (heading), CDPRODUTO, CDPROTECLADO, "
           "NMPRODUTO.")},
      "Always true.",
      Steps(
          {R"({"call": "ImprimeProdBloq", "args": ["CAIXA-001", "TURNO-1", "002", {"table": {"fields": [{"name": "NMFILIAL", "type": "string", "size": 40}, {"name": "CDLOJA", "type": "string", "size": 20}, {"name": "CDPRODUTO", "type": "string", "size": 11}, {"name": "CDPROTECLADO", "type": "string", "size": 13}, {"name": "NMPRODUTO", "type": "string", "size": 40}], "rows": [["FILIAL CENTRO", "001", "101", "15", "REFRIGERANTE LATA"]]}}]})"})));

  // The example opens with its own Cabecalho titled EXTRATO rather than the shared kHeading. The
  // statement is fed with the same line-based chunking as Relatorio_Generico, and the close's
  // result becomes the operation's.
  docs.push_back(Op(
      "Extrato", kAccounts, "Prints a consumer's statement and closes the report.",
      "Needs the report opened by Cabecalho. Feeds the statement text built by the host in "
      "chunks of whole lines of 500 bytes or more, then closes the report (refusals shown when "
      "the till is attended).",
      {In("Texto", "text", "The statement's lines (46 columns), each ended by a line feed."),
       Scheme()},
      "The result of the close: true when the report was closed.",
      Steps(
          {R"({"call": "Cabecalho", "args": ["CAIXA-001", "002", "EXTRATO", "001", "", ""]})",
           R"({"call": "Extrato", "args": ["10/12/2026 VENDA         10,00\n11/12/2026 DEPOSITO      20,00\n", "002"]})"})));
  return docs;
}

}  // namespace

// Joins the five section lists in this order: non-fiscal documents, printer commands, cash,
// reports and consumer accounts. Within each section the order of its push_back calls is kept.
std::vector<OperationDoc> DocumentOperationDocs() {
  std::vector<OperationDoc> docs;
  // The braced list deduces a std::initializer_list of function pointers, all of one type because
  // each section function takes nothing and returns a vector; this is what <initializer_list> is
  // included for. Each part() builds its list afresh on every call.
  for (auto part : {NonFiscalDocs, CommandDocs, CashDocs, ReportDocs, AccountDocs}) {
    // The range-for keeps the temporary vector returned by part() alive for the whole inner loop.
    // Each element can therefore be bound by non-const reference and moved out rather than copied,
    // and the emptied vector is destroyed once the loop ends.
    for (OperationDoc& doc : part()) docs.push_back(std::move(doc));
  }
  return docs;
}

}  // namespace ecf
