// The fiscal readings and files: the X reading and the Z reduction, the data
// of the last and of the coming reduction, the printer's rate lists, the
// fiscal-memory readings, the EAD signature, the MFD mirror and regulatory
// files of the fiscal menu, and the PAF identification print.
//
// Sections: helpers; readings; fiscal memory and files; PAF.
#include <initializer_list>
#include <set>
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

// ---- Helpers ----

ArgDoc Unused(std::string name, std::string kind) {
  // Every placeholder position is documented the same way: direction "in" and the same short
  // meaning. Only the name and kind change, so a host can see which positions of the call it may
  // leave empty.
  return In(std::move(name), std::move(kind), "Not used.");
}

// The default name "Esquema" is the one every call in this file uses. The receipt file has its own
// Scheme with no default and a different meaning text. Each sits in its own anonymous namespace,
// so the two never clash at link time.
ArgDoc Scheme(std::string name = "Esquema") {
  return In(std::move(name), "text",
            "The host's colour scheme (ESQUEMACOR), handed to the return analysis and to the "
            "operator's dialogs only.");
}

// The result argument of the fiscal-menu operations, which they never read
// nor write.
ArgDoc UnusedResult() {
  // Kind "any" because the examples pass null here. The file operations take their real input from
  // the Params array before it.
  return In("Resultado", "any", "Not used (pass null); handed back unchanged.");
}

// These three strings are the family field of each OperationDoc. FiscalOperationDocs gathers the
// families in this same order: readings, then files, then PAF.
constexpr const char* kReadings = "Readings";
constexpr const char* kFiles = "Fiscal memory and files";
constexpr const char* kPaf = "PAF";

// The parameter packet of the fiscal menu's file operations: the till's
// identity, with which they start the driver again.
constexpr const char* kParameterPacket =
    R"({"table": {"fields": [{"name": "NRSERIEECF", "type": "string", "size": 20}, {"name": "IDESQUEMA", "type": "string", "size": 20}, {"name": "CDFILIAL", "type": "string", "size": 20}, {"name": "CDCAIXA", "type": "string", "size": 20}, {"name": "CDPORTAIMPFIS", "type": "string", "size": 20}], "rows": [["IB010900000000000001", "002", "0001", "001", "COM1"]]}})";

// Always documented as element 0 of Params. The examples of Gera_ArquivoMFD and GeraCatGenerica
// splice kParameterPacket into that position. The packet's one row gives one value to each of the
// five fields named here, in the same order.
ElementDoc ParameterPacketElement() {
  return {0, "Parametros", "table",
          "The parameter packet (table data, {\"table\": ...}), one row: NRSERIEECF, IDESQUEMA "
          "(the colour scheme), CDFILIAL, CDCAIXA, CDPORTAIMPFIS. The driver is started again "
          "with these values at the end."};
}

// ---- Readings ----

// The elements of DadosUltimaRedZ's result array: those the driver writes,
// then the others, which it never touches.
std::vector<ElementDoc> LastReductionElements() {
  // Keep these indexes unique, strictly ascending and within 0..48. The loop below pairs each slot
  // with the next unused entry by position, so an entry out of order would be paired with the
  // wrong slot. There are 18 entries.
  std::vector<ElementDoc> written = {
      {0, "CRZ", "text",
       "The Z-reduction counter (4 digits, as read); \"\" when the printer refused."},
      {1, "CRO", "text",
       "The restart-of-operation counter (4 digits, as read); \"\" when the printer refused."},
      {2, "VendaBruta", "number",
       "Gross sales: the sixteen partial totals plus exempt, non-incidence, substitution, "
       "discounts and cancellations (surcharges count in neither gross nor net sales); the "
       "integer 0 when the printer refused."},
      {3, "DataReducao", "date",
       "The movement date of the reduction (a date-time); when the printer refused, today minus "
       "1000 days as a plain float."},
      {4, "CuponsCancelados", "text",
       "The counter of cancelled fiscal receipts (4 digits); \"\" when the printer refused."},
      {11, "CROCopia", "text", "The restart counter again (as element 1)."},
      {12, "CRZCopia", "text", "The Z-reduction counter again (as element 0)."},
      {13, "COO", "text", "The operation order counter (6 digits, as read)."},
      {25, "GrandeTotal", "text",
       "The grand total (GT), \"00.00\" with the host's decimal separator."},
      {27, "Isento", "text", "The ICMS exempt total, \"00.00\"."},
      {28, "NaoIncidencia", "text", "The ICMS non-incidence total, \"00.00\"."},
      {29, "SubstituicaoTributaria", "text", "The ICMS tax-substitution total, \"00.00\"."},
      {33, "Descontos", "text", "The ICMS discount total, \"00.00\"."},
      {35, "Acrescimos", "text", "The ICMS surcharge total, \"00.00\"."},
      {37, "Cancelamentos", "text", "The ICMS cancellation total, \"00.00\"."},
      {46, "DataReducaoCopia", "date", "The movement date of the reduction again (as element 3)."},
      {47, "VendaBrutaTexto", "text", "Gross sales (as element 2), \"00.00\"."},
      {48, "VendaLiquida", "text",
       "Net sales: gross sales less cancellations and discounts, "
       "\"00.00\"."},
  };
  // The set only answers "is this slot documented?". The entries themselves are taken in order
  // through next.
  std::set<int> used;
  for (const ElementDoc& element : written) used.insert(element.index);
  std::vector<ElementDoc> elements;
  // next advances only when a written slot is reached, so it stays in step with the ascending
  // indexes of written.
  size_t next = 0;
  // 0..48 inclusive gives 49 slots, the size of the Resultado array DadosUltimaRedZ documents and
  // of its example's 49 nulls. Traced: slots 0 to 4 take written[0] to written[4]; slots 5 to 10
  // become fillers; slot 11 takes written[5], CROCopia.
  for (int index = 0; index <= 48; ++index) {
    if (used.count(index) != 0) {
      elements.push_back(written[next++]);
    } else {
      // A filler's name is "Livre" followed by its index, so slot 26 becomes "Livre26". Its kind
      // "any" matches whatever the host left there.
      elements.push_back({index, "Livre" + std::to_string(index), "any",
                          "Never written by the driver: keeps what the host put there."});
    }
  }
  // Always 49 entries: the 18 listed above plus 31 fillers, in index order.
  return elements;
}

std::vector<OperationDoc> ReadingDocs() {
  // The order of the push_back calls below is the order the operations take in the table.
  std::vector<OperationDoc> docs;
  // Both unused positions and the scheme are plain text. The example passes "" at the unused ones
  // and the scheme code "002" in the middle.
  docs.push_back(
      Op("Leitura_X_Imp", kReadings, "Prints the X reading (Leitura X).",
         "Sends IBM_FI_LeituraX: an intermediate reading of the fiscal day's totals that does not "
         "close the day. Nothing may be open on the printer. A refusal is shown to the operator.",
         {Unused("NaoUsado1", "text"), Scheme(), Unused("NaoUsado2", "text")},
         "True when the printer printed the reading.",
         Steps({R"({"call": "Leitura_X_Imp", "args": ["", "002", ""]})"})));

  // Takes the same three positions as the X reading, so its example has the same shape. The
  // description sends a host that needs the reduction's figures to ExportRedZ before this call or
  // to DadosUltimaRedZ after it.
  docs.push_back(
      Op("Reducao_Z_Imp", kReadings,
         "Makes the Z reduction (Redu\xE7\xE3o Z) that closes the fiscal day.",
         "Sends IBM_FI_ReducaoZ: the day's totals are printed and written into the fiscal memory, "
         "and the printer takes no new sale until the next day. No confirmation is asked and no "
         "date checked: the host asks the operator first. A host that keeps the reduction's data "
         "exports it before (ExportRedZ) or reads it after (DadosUltimaRedZ). Nothing may be open "
         "on the printer. A refusal is shown to the operator.",
         {Unused("NaoUsado1", "text"), Scheme(), Unused("NaoUsado2", "text")},
         "True when the printer made the reduction.",
         Steps({R"({"call": "Reducao_Z_Imp", "args": ["", "002", ""]})"})));

  // Unlike the readings above, the arguments are an array, an in/out result array and an out
  // table. VRIMPOSTO is cut, not rounded: 7.00 x 3.33 / 100 = 0.2331 gives "0.23". The example
  // runs Reducao_Z_Imp first so that a last reduction exists. It passes 49 nulls and a table
  // without fields, because Tabela's fields and rows are replaced.
  docs.push_back(Op(
      "DadosUltimaRedZ", kReadings, "Reads the data of the last Z reduction.",
      "Cuts the counters and totals out of the printer's record of the last reduction "
      "(IBM_FI_DadosUltimaReducaoMFD) into the host's result array and builds the taxes per "
      "rate into Tabela, with the rates of the printer's current rate list. Only the elements "
      "the array has are written, and only those listed. When the printer refuses the record, "
      "the return analysis shows why, elements 0 to 4 get their failure values, Tabela is not "
      "touched and the result is false. A record that does not convert (an amount that is not a "
      "number, an impossible date) makes the result false too; what was written before the "
      "faulty field stays. Amount texts are \"00.00\" with the host's decimal separator.",
      {Arg("Params", "array", "in", "The parameters, by position.",
           {{0, "Esquema", "text",
             "The colour scheme for the return analysis (an empty array reads as \"\")."}}),
       Arg("Resultado", "array", "in/out",
           "The host's array of 49 elements (indexes 0 to 48); the driver writes the elements "
           "below and never resizes it.",
           LastReductionElements()),
       Arg("Tabela", "table", "out",
           "Receives the taxes of the reduction, one row per rate position with sales: "
           "CDIMPOSTO (\"00\"), CDALIQIMPFIS (the position, \"01\"..\"16\"), VRVENDIDO (sold), "
           "VRALIQIMPFIS (the rate) and VRIMPOSTO (rate x sold / 100, cut to the cent), all as "
           "\"00.00\" texts. Its fields and rows are replaced.")},
      "True when the record was read and converted; false when the printer refused it or a "
      "field did not convert.",
      Steps(
          {R"({"call": "Reducao_Z_Imp", "args": ["", "002", ""]})",
           R"({"call": "DadosUltimaRedZ", "args": [{"array": ["002"]}, {"array": [null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null]}, {"table": {"fields": []}}]})"})));

  // Takes only the scheme. The description ties this call to CarregaAliquota through
  // stAliquotaIss, so CarregaAliquota relies on this query having been made.
  docs.push_back(
      Op("Retorno_Aliquotas_Imp", kReadings, "Reads the printer's tax rates and ISS rates.",
         "Queries the printer's rate list and its ISS (service tax) rates; the ISS list is kept in "
         "stAliquotaIss (CarregaAliquota uses it), the general list is dropped. The rates "
         "themselves reach the host through CarregaAliquota. Never shows a message.",
         {Scheme()}, "True when the printer answered the ISS-rate query.",
         Steps({R"({"call": "Retorno_Aliquotas_Imp", "args": ["002"]})"})));

  // The reduction and last-receipt numbers are one ahead of the printer's current counters: a
  // counter of 41 gives NRREDREDZ 42. The example's four target tables have no fields, so the
  // driver's own layouts apply. Its TipoRece holds two payment types whose names are matched
  // ignoring case.
  docs.push_back(Op(
      "ExportRedZ", kReadings, "Exports the data of the coming Z reduction into host tables.",
      "Fills the host's four Z tables with the printer's current counters and accumulators, as "
      "the coming reduction will record them (the reduction number and the last receipt number "
      "are the current ones plus one). Call it before Reducao_Z_Imp. Every row carries NrEcf "
      "(NRECFREDZ) and the movement date (DTREDUCAOZ). The host's tables give the layout "
      "(without fields they take the driver's) and receive copies of the driver's tables. "
      "Before, makes sure the folders \"Dados\" and \"Dados\\Redu\xE7\xF5"
      "es\" exist beside the host's "
      "executable (a folder that cannot be made is told to the operator). A failure while "
      "reading the printer still hands back the rows completed by then; answers the printer "
      "leaves blank read as zero. Never raises.",
      {Unused("NaoUsado", "text"), Scheme(),
       In("NrEcf", "text", "The printer's number, written into NRECFREDZ of every row."),
       Unused("NaoUsado2", "integer"),
       In("TipoRece", "table",
          "The host's payment types: CDTIPORECE and NMTIPORECE, to translate the printer's "
          "payment-form names (ignoring case)."),
       Arg("ReducaoZ", "table", "in/out",
           "Receives one summary row: NRREINIREDZ (CRO), NRREDREDZ (the coming reduction), "
           "NRGERCNFREDZ (GNF), NRULTCFREDZ (last COO + 1), VRGTREDZ, VRVENBRUREDZ, "
           "VRTOTCANREDZ, VRTOTDESREDZ, VRVENLIQREDZ, VRTOTACRREDZ, VRISENCREDZ, VRNINCIDREDZ, "
           "VRSTRIBREDZ, DSMODMARCAECF (make|model), NRUSUARIOMFD and the other fields of the "
           "layout."),
       Arg("FormPgto", "table", "in/out",
           "Receives one row per host payment code: CDTIPORECE, CDTPRECEORIG and "
           "VRFORMPGTORZ (the amounts of the printer's forms with that code summed; forms the "
           "host does not know give no row)."),
       Arg("Imposto", "table", "in/out",
           "Receives one row per programmed tax rate: CDALIQIMPRZ (position 1, 2, ...), "
           "VRALIQIMPRZ, VRBCALCIMPRZ (the partial total), VRIMPOSTORZ, IDTPIMPREDZ (\"T\")."),
       Arg("TotNFisc", "table", "in/out",
           "Receives one row per named non-fiscal totalizer: NRTOTNFISCRZ (01, 02, ...), "
           "DSTOTNFISCRZ, NRCONTOTNFIS, VRACUTOTNFIS.")},
      "Always true.",
      Steps(
          {R"({"call": "ExportRedZ", "args": ["", "002", "0001", 0, {"table": {"fields": [{"name": "CDTIPORECE", "type": "string", "size": 3}, {"name": "NMTIPORECE", "type": "string", "size": 40}], "rows": [["001", "Dinheiro"], ["002", "Cartao Credito"]]}}, {"table": {"fields": []}}, {"table": {"fields": []}}, {"table": {"fields": []}}, {"table": {"fields": []}}]})"})));
  // Five reading operations, in the order pushed.
  return docs;
}

// ---- Fiscal memory and files ----

std::vector<OperationDoc> FileDocs() {
  // Eight file operations, pushed in the order the table lists them.
  std::vector<OperationDoc> docs;
  // Tipo is compared as given, so "d" or "r" does nothing and the result is false. The example
  // prints reductions 1 to 10, and the range is sent as it stands.
  docs.push_back(Op(
      "Memoria_Fiscal_Imp", kFiles, "Prints a fiscal-memory reading.",
      "Prints the reading of the fiscal memory (one record per Z reduction) for a range of "
      "dates (Tipo \"D\") or of reduction numbers (Tipo \"R\"), with the classic vendor calls; "
      "the range goes to the printer as it stands. Any other kind (lower case included) does "
      "nothing. A refusal is shown to the operator.",
      {Scheme(), In("Tipo", "text", "\"D\" a range of dates, \"R\" a range of reduction numbers."),
       In("Inicio", "text", "The start: a date (dd/mm/yyyy) or a reduction number."),
       In("Fim", "text", "The end, as Inicio."), Unused("NaoUsado", "text")},
      "True when the printer printed the reading; false for another kind or a refusal.",
      Steps({R"({"call": "Memoria_Fiscal_Imp", "args": ["002", "R", "1", "10", ""]})"})));

  // The positions differ from Memoria_Fiscal_Imp: scheme, start, end, reading type, then kind. The
  // example's "REDUCAO" is not "DATA", so it reads reduction numbers, padded to 4 digits: "1" and
  // "10" are sent as "0001" and "0010".
  docs.push_back(Op(
      "EmiteLeituraMemoriaFiscal", kFiles,
      "Prints a fiscal-memory reading with the MFD vendor calls.",
      "Tipo \"DATA\" reads a range of dates; anything else a range of reduction numbers, padded "
      "with zeros to 4 digits. TipoLeitura goes to the printer unchanged. Nothing is shown to "
      "the operator; any failure of the host runtime answers false.",
      {Scheme(), In("Inicio", "text", "The start: a date (dd/mm/yyyy) or a reduction number."),
       In("Fim", "text", "The end, as Inicio."),
       In("TipoLeitura", "text", "\"C\" complete, \"S\" simplified."),
       In("Tipo", "text", "\"DATA\" for dates; anything else for reduction numbers.")},
      "True when the printer printed the reading.",
      Steps(
          {R"({"call": "EmiteLeituraMemoriaFiscal", "args": ["002", "1", "10", "S", "REDUCAO"]})"})));

  // Same reading as above, but every parameter sits in one array, followed by an unused result.
  // Reduction numbers here are not padded. Reading type "c" also gives an "LMFC_" name, since the
  // check ignores case. A minute below ten is written as a single digit, which makes such a name
  // one character shorter. A repeat within the same second gets a "_2" suffix.
  docs.push_back(Op(
      "EmiteLeituraMemoriaFiscalSerial", kFiles,
      "Writes a fiscal-memory reading as a signed file of the fiscal menu.",
      "The printer writes the reading into \"Retorno.txt\" in the vendor folder (the Path of "
      "IBMFI32.INI); the driver copies it into the host folder's \"Dados\\MenuFiscal\\\" as "
      "\"LMFC_\" (reading type \"C\", any case) or \"LMFS_\" + the date and time "
      "\"ddmmyyyyhhmss\" (the minute without a leading zero) + \".txt\" (a second reading in the "
      "same second gets \"_2\", \"_3\", ...), signs it "
      "with the EAD line (geraEad) and tells the operator where it is. The copy takes its final "
      "name only once signed. The folder \"Dados\\MenuFiscal\" must exist (the driver never "
      "makes it). A failed reading answers false silently; a missing IBMFI32.INI, a failed copy "
      "or a file that cannot be signed is told to the operator and answers false.",
      {Arg("Params", "array", "in", "The reading's parameters, by position.",
           {{0, "Esquema", "text", "The colour scheme."},
            {1, "Inicio", "text", "The start: a date (dd/mm/yyyy) or a reduction number."},
            {2, "Fim", "text", "The end, as Inicio."},
            {3, "TipoLeitura", "text",
             "\"C\" complete (file \"LMFC_...\"), \"S\" simplified (\"LMFS_...\")."},
            {4, "Tipo", "text",
             "\"DATA\" for dates; anything else for reduction numbers (not padded)."}}),
       UnusedResult()},
      "True when the reading was written, copied and signed.",
      Steps(
          {R"({"call": "EmiteLeituraMemoriaFiscalSerial", "args": [{"array": ["002", "01/12/2026", "31/12/2026", "S", "DATA"]}, null]})"})));

  // The example names a file that does not exist, so it runs with no printer and no effect. The
  // result text is left empty because the operation documents no return value.
  docs.push_back(Op(
      "geraEad", kFiles, "Appends the installation's EAD signature line to a text file.",
      "Signs the file through the signing library \"sign_bema.dll\" (loaded on the first "
      "signature and kept). Reports nothing: a missing library or entry point, a missing file or "
      "a failed signature leaves the file unsigned. The fiscal-memory file operations sign "
      "their files themselves; a host calls it for a file of its own. Needs no printer. The "
      "example names a file that does not exist, so nothing is signed.",
      {In("Arquivo", "text", "The full path of the text file to sign.")}, "",
      Steps({R"({"call": "geraEad", "args": ["arquivo_inexistente.txt"]})"})));

  // Positions 1 to 5 are placeholders; the range is read only from positions 6 to 8. The example's
  // TipoFaixa "2" is not "1", so it reads COO numbers: "1" is padded to "000001" and "999999"
  // stays as it is. A date's "/" are dropped before it is sent.
  docs.push_back(Op(
      "geraEspelhoMfd", kFiles, "Writes the MFD mirror (espelho) as a text file.",
      "Downloads the detail-tape memory (MFD) of the range and has the vendor library format "
      "it into \"Espelho_MFD_\" + \"ddmmyyyyhhnnss\" + \".txt\" in the machine's fiscal-menu "
      "folder (\"C:\\MenuFiscal\\\"); the download and the work files are removed. Every "
      "failure is told to the operator and answers false (a failure of the host runtime answers "
      "false silently); the success is told with the file's path. The driver stays as it was.",
      {Arg("Params", "array", "in", "The mirror's parameters, by position.",
           {{0, "Esquema", "text", "The colour scheme."},
            {1, "NaoUsado1", "any", "Not read."},
            {2, "NaoUsado2", "any", "Not read."},
            {3, "NaoUsado3", "any", "Not read."},
            {4, "NaoUsado4", "any", "Not read."},
            {5, "NaoUsado5", "any", "Not read."},
            {6, "Inicio", "text",
             "The start: a date dd/mm/yyyy (sent without \"/\") or a COO number (padded to 6 "
             "digits)."},
            {7, "Fim", "text", "The end, as Inicio."},
            {8, "TipoFaixa", "text", "\"1\" a range of dates; anything else COO numbers."}}),
       UnusedResult()},
      "True when the mirror file was written.",
      Steps(
          {R"({"call": "geraEspelhoMfd", "args": [{"array": ["002", "", "", "", "", "", "1", "999999", "2"]}, null]})"})));

  // The example is built by concatenation because the packet is a separate constant. The leading
  // std::string is needed, since two character pointers cannot be added with +. TipoArquivo "TXT"
  // is not "MF", so the MFD text file is made. TipoFaixa "C" is not "D", so the range is read as
  // COO numbers.
  docs.push_back(Op(
      "Gera_ArquivoMFD", kFiles, "Writes a regulatory file of the fiscal menu.",
      "File kind \"MF\": the Ato COTEPE 17/04 file of the range, copied into the host folder's "
      "\"Dados\\MenuFiscal\\\" as \"Ato_Cotepe.txt\" (replaced whole or not at all). Any other "
      "kind: the MFD of the range as a text file named after the vendor's binary dump + \".txt\" "
      "in the same folder. Ends by starting the driver again with the packet's values "
      "(StartImpFiscal), except when IBMFI32.INI is missing or a work file cannot be deleted "
      "(both told to the operator), when the formatting fails or on a failure of the host "
      "runtime (false, no message).",
      {Arg("Params", "array", "in", "The file's parameters, by position.",
           {ParameterPacketElement(),
            {1, "Inicio", "text",
             "The start: a date dd/mm/yyyy or a COO number (padded to 6 digits)."},
            {2, "Fim", "text", "The end, as Inicio."},
            {3, "TipoArquivo", "text",
             "\"MF\" the Ato COTEPE 17/04 file; anything else the MFD text file."},
            {4, "TipoFaixa", "text", "\"D\" a range of dates; anything else COO numbers."}}),
       UnusedResult()},
      "True when the file was written; false otherwise (the download failed, no dump, the "
      "formatting or the copy failed).",
      Steps({std::string(R"({"call": "Gera_ArquivoMFD", "args": [{"array": [)") + kParameterPacket +
             R"(, "1", "999999", "TXT", "C"]}, null]})"})));

  // The same packet splice as Gera_ArquivoMFD, with two dates after it; each date may be a short
  // date or "ddmmyy" digits. Arquivos is passed as an empty list because it is replaced anyway. It
  // holds one path only on success.
  docs.push_back(
      Op("GeraCatGenerica", kFiles,
         "Writes the Ato COTEPE 17/04 file of a date range for the tax office's program.",
         "Has the vendor library make the Ato COTEPE 17/04 file of the dates and copies it into "
         "the vendor folder (a file of that name replaced whole or not at all). Ends by starting "
         "the driver again with the packet's values (StartImpFiscal); may run before the driver "
         "was ever started. A failure of the host runtime (dates that read neither way, a packet "
         "without the fields) or a work file that cannot be deleted (told to the operator) answers "
         "false without the restart.",
         {Arg("Params", "array", "in", "The file's parameters, by position.",
              {ParameterPacketElement(),
               {1, "DataInicial", "text",
                "The start date: the locale's short date (dd/mm/yyyy) or \"ddmmyy\" digits."},
               {2, "DataFinal", "text", "The end date, as DataInicial."}}),
          Arg("Arquivos", "list", "out",
              "Replaced by a new list; on success it holds one line, the path of the file copied "
              "into the vendor folder.")},
         "True when the vendor library made the file.",
         Steps({std::string(R"({"call": "GeraCatGenerica", "args": [{"array": [)") +
                kParameterPacket + R"(, "01/12/2026", "31/12/2026"]}, {"list": []}]})"})));

  // The three texts are in/out only so that they can be handed back as they came. The example
  // sends empty texts and needs no printer.
  docs.push_back(Op(
      "DataHoraGravacaoUsuarioSWBasicoMFAdicional", kFiles, "Answers true and changes nothing.",
      "Part of the host's uniform interface: the printer's date and time of its latest user and "
      "basic-software records are not read for this printer, and the three texts come back as "
      "they went in. Needs no printer.",
      {Scheme(), Arg("DataHora1", "text", "in/out", "Handed back unchanged."),
       Arg("DataHora2", "text", "in/out", "Handed back unchanged."),
       Arg("DataHora3", "text", "in/out", "Handed back unchanged.")},
      "Always true.",
      Steps(
          {R"({"call": "DataHoraGravacaoUsuarioSWBasicoMFAdicional", "args": ["002", "", "", ""]})"})));
  // Eight entries, in the order pushed.
  return docs;
}

// ---- PAF ----

std::vector<OperationDoc> PafDocs() {
  // Only the PAF identification print belongs to this family.
  std::vector<OperationDoc> docs;
  // The example row's values are passed already enciphered, as DadosPaf requires. The example
  // expects a host folder without the digest file, so the run ends in the documented "Field
  // 'NUMEROMD5' not found" dialog with the report left open. The result text is empty because
  // nothing is returned.
  docs.push_back(Op(
      "ImprimeDadosPaf", kPaf, "Prints the identification of the point-of-sale program (PAF-ECF).",
      "Prints one gerencial report \"Identifica\xE7\xE3o do Paf-Ecf\" with the date of issue, the "
      "certification report, the developer's company, the program's name, version and main "
      "executable, the MD5 digests of its files (the host folder's "
      "\"Dados\\Cadastros\\ArquivosLumMd5.cds\", DSARQUIVO and NUMEROMD5, first record the main "
      "executable; and the digest of \"ARQUIVOSLUMMD5.TXT\" from \"Vendrix.cds\", each when it "
      "exists), \"Versao ER PAF-ECF: 02.03\" and the authorised printers; then closes it and "
      "records it as \"RG\". The results of the print calls are not examined. A failure of the "
      "host runtime (a packet without a named field, an unreadable file, no digest to print) is "
      "shown to the operator with its own text (dialog kind 3) and leaves the report open, "
      "neither closed nor recorded: so in the example, run in a host folder that has no digest "
      "file, the operator is told \"Field 'NUMEROMD5' not found\" and the report stays open.",
      {Arg("Params", "array", "in", "The print's parameters, by position.",
           {{0, "Chave1", "text",
             "First key recorded with the host's GravaCER when the report opens."},
            {1, "Chave2", "text",
             "Second key recorded with the host's GravaCER when the report opens."},
            {2, "Esquema", "text", "The colour scheme."},
            {3, "DadosPaf", "table",
             "Table data ({\"table\": ...}) with one record: NRLAUDO, NRCNPJKALVORA, "
             "DSRAZAOSOCIKAL, DSENDEKALVORA, DSTELEFONEKAL, NMRESPONSIST, DSNOMECOMERCIAL, "
             "DSVERSAOVENDRIX, NMEXEVENDRIX, each enciphered with the host's Cripto."},
            {4, "Impressoras", "table",
             "Table data with the authorised printers: NRSERIEIMPRPERS, one record each."},
            {5, "ChaveDoc", "text", "The host's key of the document record."}}),
       UnusedResult()},
      "",
      Steps(
          {R"({"call": "ImprimeDadosPaf", "args": [{"array": ["CAIXA-001", "TURNO-1", "002", {"table": {"fields": [{"name": "NRLAUDO", "type": "string", "size": 40}, {"name": "NRCNPJKALVORA", "type": "string", "size": 40}, {"name": "DSRAZAOSOCIKAL", "type": "string", "size": 60}, {"name": "DSENDEKALVORA", "type": "string", "size": 60}, {"name": "DSTELEFONEKAL", "type": "string", "size": 20}, {"name": "NMRESPONSIST", "type": "string", "size": 40}, {"name": "DSNOMECOMERCIAL", "type": "string", "size": 40}, {"name": "DSVERSAOVENDRIX", "type": "string", "size": 20}, {"name": "NMEXEVENDRIX", "type": "string", "size": 40}], "rows": [["C4C1emsPuf", "uefgnw0c-Xc5Dz", "5KJ7NTW gFKzkOEa Ln0X", "IUC .6P X5JtiU, kb", "wfgjovuNsX", "165 7MRt", "3x0MJ B6b5Lom", "ubZYd", "3x0MJu06b"]]}}, {"table": {"fields": [{"name": "NRSERIEIMPRPERS", "type": "string", "size": 20}], "rows": [["IB010900000000000001"]]}}, "PAF-0001"]}, null]})"})));
  // A single entry.
  return docs;
}

}  // namespace

// The only function here with external linkage. It joins the three families in the order readings,
// files, PAF: 5 + 8 + 1 = 14 entries.
std::vector<OperationDoc> FiscalOperationDocs() {
  std::vector<OperationDoc> docs;
  // The three builders share one signature, so auto deduces a single function-pointer type for the
  // initializer list.
  for (auto part : {ReadingDocs, FileDocs, PafDocs}) {
    // Each part() returns a temporary vector that lives through the inner loop. Moving its entries
    // out avoids copying their strings and nested argument vectors.
    for (OperationDoc& doc : part()) docs.push_back(std::move(doc));
  }
  // 14 documented fiscal operations.
  return docs;
}

}  // namespace ecf
