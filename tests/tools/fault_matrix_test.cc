// The fault matrix: every operation of the host interface, called by name
// through the reference host's operation table, against every fault of the
// simulated printer. The per-call faults (NAK, a refusal code, done but no
// answer) are put on the 1st, 2nd, ... vendor call the operation makes (the
// status queries aside, which these faults never hit) until the operation
// makes no more; the standing conditions (printer off, paper out, the clock
// behind the fiscal day) are set before the call, then just before its 1st,
// 2nd, ... vendor call. Each run
// must return (no exception reaches the host), a failure of a document must
// reach the operator, and for the documents whose effect the printer shows
// the host's result must agree with what the printer did.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calls/operations.h"
#include "runtime/host_error.h"
#include "support/recording_host.h"
#include "support/sandbox_platform.h"
#include "zel01900/testing.h"
#include "zel01900/zel01900.h"

namespace ecf {
namespace {

using ControlFn = int32_t (*)(const char*, char*, int32_t);

// The printer state before the call.
enum class State {
  // Prepare stops right after StartImpFiscal for this state, so the sample meets a freshly started
  // driver with no document open.
  kStarted,      // the driver started, nothing open
  // Built by AbreCupom and VendaItem with kOpenParams and kItemParams, leaving the receipt open
  // for the cancel and close samples.
  kReceipt,      // a receipt open with one item of 10,00
  // The kReceipt steps followed by FechaCupom with kClosing, so a sale exists for the Z reduction,
  // linked-slip and grand-total samples.
  kDayWithSale,  // a receipt of 10,00 paid in cash and closed
  // Opened by the same Relatorio_Gerencial_Imp call the matching sample makes, so FechRelatGerenc
  // has a report to close.
  kReport,       // a gerencial report open
  // The kDayWithSale steps plus Abre_Comp_NFiscalVinc for the 10,00 cash payment.
  kLinkedSlip,   // after the sale, a linked slip open for its cash payment
  // Reached by invoking CarregaTotalizador without requiring its result to be true, unlike the
  // other setup steps.
  kTotalizers,   // the non-fiscal totalizers named by the configuration load
};

// What the printer shows when the operation's document was done; empty for
// the operations whose effect is not checked.
using Effect = std::function<bool(const std::string& before, const std::string& after)>;

// Must match a key of Operations() exactly; the samples test fails on any name that is not an
// operation.
struct SampleCall {
  // The printer state Prepare builds before each run of this sample.
  std::string name;
  State setup;
  // JSON text of the argument list, parsed by ArgsOf on every run; nullptr means the one-element
  // list holding kStartParams.
  const char* args;
  // Compared with the host's result only when set; an empty function skips both the result check
  // and the operator check.
  Effect effect;
};

// The value of a line "<key> ..." of the simulated printer's state text: the
// word after `word` on that line.
std::string StateWord(const std::string& state, const std::string& word) {
  // The trailing space makes the match a key followed by its value, so "open" does not match a
  // line starting with "opened".
  const size_t at = state.find(word + " ");
  if (at == std::string::npos) return "";
  // Start skips the key and its space: for "coo 000003", start points at the first 0.
  const size_t start = at + word.size() + 1;
  // The value ends at the next space or newline; if neither follows, find_first_of gives npos and
  // substr keeps the rest of the text. Example: in "crz 0001\n", word "crz" gives "0001". A
  // missing key gives "".
  return state.substr(start, state.find_first_of(" \n", start) - start);
}

// Any other value of the open line, or no such line at all, reads as no receipt open.
bool ReceiptOpen(const std::string& state) { return StateWord(state, "open") == "receipt"; }

// ---- Standing conditions set in the middle of an operation ----
// Every vendor entry point is wrapped so that the condition is set just
// before the chosen call reaches the simulated printer.
struct MidCall {
  // RunOnce copies the fixture's control_ here so the static wrappers, which have no test object,
  // can send commands.
  ControlFn control = nullptr;
  // A standing condition from kFaults, sent as written, without the " nth" suffix the per-call
  // faults get.
  std::string command;
  // The 1-based index of the vendor call before which the command is sent.
  int arm_at = 0;  // 0: not armed
  // Vendor calls made through the wrappers since RunOnce last reset mid_call; RunOnce compares it
  // with arm_at to learn whether the armed call was ever reached.
  int calls = 0;
};
// Global because Interposer::Call is a plain function stored in a vendor slot and cannot carry
// state of its own.
MidCall mid_call;

// Slot is the address of one vendor function-pointer variable; the specialization below takes the
// parameter list from its pointer type so Call can accept and forward the same arguments.
template <auto* Slot, typename Fn>
struct Interposer;
template <auto* Slot, typename... Args>
struct Interposer<Slot, int32_t (*)(Args...)> {
  // One per instantiation, so each slot keeps its own previous target.
  static inline int32_t (*original)(Args...) = nullptr;
  static int32_t Call(Args... args) {
    // Every wrapped call is counted, armed or not; since calls is at least 1 here, arm_at 0 never
    // matches. Example: arm_at 3 sends the command just before the third vendor call, whichever
    // entry point it is, and that call then runs under the new condition.
    if (++mid_call.calls == mid_call.arm_at) {
      // The control command's answer text is not read; the buffer only has to exist.
      char answer[512] = {};
      mid_call.control(mid_call.command.c_str(), answer, sizeof answer);
    }
    // Forwarded with the same arguments and its return value passed through, so the operation sees
    // the printer's own reply.
    return original(args...);
  }
  static void Install() {
    // Saved before the slot is overwritten, so Call can still reach the previous target.
    original = *Slot;
    *Slot = &Call;
  }
};

// Installs one Interposer per vendor entry point, so the N-th call is counted across all of them
// in the order the operation makes them.
void WrapEntryPoints() {
#define ZEL_WRAP_ENTRY_POINT(name, type) Interposer<&name, type>::Install();
  // The list macro is applied to the local macro, which expands to one Install for each name and
  // type pair it supplies.
  ZEL_VENDOR_ENTRY_POINTS(ZEL_WRAP_ENTRY_POINT)
#undef ZEL_WRAP_ENTRY_POINT
}

// Used both by the StartImpFiscal call that begins every Prepare and by the samples whose args are
// nullptr.
constexpr const char* kStartParams = R"({"params": {"CDFILIAL": "0001", "CDCAIXA": "001",
    "NRSERIEIMP": "IB010900000000000001", "ESQUEMA": "002", "CDPORTAIMPFIS": "COM1",
    "BOUTILTAA": false, "ESQUEMACOR": "002", "PORTAIMPFIS": "COM1"}})";

// Opens a receipt with no consumer data and TEF off; shared by Prepare and the AbreCupom sample.
constexpr const char* kOpenParams = R"([{"params": {"ESQUEMACOR": "002", "INTTEFERRO": 0,
    "INCLUICPF": "", "INCLUINOME": "", "INCLUIENDERECO": "", "IDUTILTEF": "N",
    "UTILTEF": false}}])";

// One item of 10,00 at quantity 1 with no discount or surcharge: the 10,00 the setup states
// describe and the amount kClosing pays.
constexpr const char* kItemParams = R"([{"params": {"ESQUEMACOR": "002", "INTEFERRO": 0,
    "CDARVPROD": "7891000100103", "NMPROD": "ARROZ", "CDALIQ": "01", "QTDE": 1.0,
    "VALOR": 10.0, "DESCONT": 0.0, "ACRESCIMO": 0.0, "UNIDADE": "UN", "IDUTILTEF": "N",
    "UTILTEF": false}}])";

// A closing of 10,00 paid in cash, no change voucher.
constexpr const char* kClosing = R"([{"array": [null, "OBRIGADO", "002", null, false, true,
    0.0, 0.0, 0.0, "N", null, false, null,
    {"table": {"fields": [{"name": "CDFILIAL", "type": "string", "size": 40},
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
      {"name": "VRMOVIVEND", "type": "float"}, {"name": "VRMOVIVEOUT", "type": "float"},
      {"name": "VRCOTINDOUT", "type": "float"}, {"name": "DTHRINCMOV", "type": "datetime"},
      {"name": "DTMOVIMCAIXA", "type": "datetime"}],
     "rows": [["0001", "E", "001", "", "", "", "001", "", "", "", "", "", "", "", "", 10.0,
               null, null, "2026-12-10T09:01:00", null]]}},
    {"table": {"fields": [{"name": "CDTIPORECE", "type": "string", "size": 50},
      {"name": "NMTIPORECE", "type": "string", "size": 50},
      {"name": "IDTIPORECE", "type": "string", "size": 50}],
     "rows": [["001", "Dinheiro", "1"]]}},
    null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
    null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
    null, null, null, null, null, null, null, null, null, null]},
  {"list": []}, {"array": [null, null, null, null]}])";

// Scheme "002" and an empty second slot; in the demo scenario that slot is where these counter
// operations write their answer back, e.g. "000001".
constexpr const char* kEsquemaValor = R"(["002", ""])";

// One sample per operation; the effect lambdas compare the printer's state text read before and
// after the run.
std::vector<SampleCall> SampleCalls() {
  // True only for a change from no receipt to a receipt, so a receipt already open before the call
  // does not count.
  const Effect opened = [](const std::string& before, const std::string& after) {
    return !ReceiptOpen(before) && ReceiptOpen(after);
  };
  // Any change of the gross value counts as the item having been sold.
  const Effect sold = [](const std::string& before, const std::string& after) {
    return StateWord(before, "gross") != StateWord(after, "gross");
  };
  // The reverse of opened; used for both FechaCupom and Cancela_Cupom_Imp, since either ends the
  // receipt.
  const Effect closed = [](const std::string& before, const std::string& after) {
    return ReceiptOpen(before) && !ReceiptOpen(after);
  };
  // Wider than ReceiptOpen: any document kind moving the open value away from "none" counts, which
  // covers reports and linked slips.
  const Effect document_opened = [](const std::string& before, const std::string& after) {
    return StateWord(before, "open") == "none" && StateWord(after, "open") != "none";
  };
  const Effect document_closed = [](const std::string& before, const std::string& after) {
    return StateWord(before, "open") != "none" && StateWord(after, "open") == "none";
  };
  // A changed coo value means the printer issued a document, for operations such as Leitura_X_Imp
  // or Suprimento that open and close in one go.
  const Effect new_document = [](const std::string& before, const std::string& after) {
    return StateWord(before, "coo") != StateWord(after, "coo");
  };
  // Used for Reducao_Z_Imp, whose reduction shows as a change of the crz value.
  const Effect reduced = [](const std::string& before, const std::string& after) {
    return StateWord(before, "crz") != StateWord(after, "crz");
  };
  // Samples whose setup is not kStarted depend on what Prepare leaves behind, e.g. FechaCupom
  // needs kReceipt to have a receipt to close.
  return {
      {"StartImpFiscal", State::kStarted, nullptr, {}},
      {"StopImpFiscal", State::kStarted, "[]", {}},
      {"AnalisaRetorno", State::kStarted, R"(["002", 1, true, false, false])", {}},
      {"ImpressoraOK", State::kStarted, R"(["002", true, false, false])", {}},
      {"ImpFisDebug", State::kStarted, R"(["linha"])", {}},
      {"retornaPathIBM", State::kStarted, "[]", {}},
      {"GetValue", State::kStarted, R"(["1.234,56"])", {}},
      {"FormataCNPJ", State::kStarted, R"(["12.345.678/0001-90"])", {}},
      {"StrToPChar", State::kStarted, R"(["abc"])", {}},
      {"Codigo_Nacional_ECF", State::kStarted, R"([1, "010900"])", {}},
      {"VerificaSerialImp",
       State::kStarted,
       R"([{"params": {"NRSERIEIMP": "IB010900000000000001"}}])",
       {}},
      {"VerificaTotalizador_IBM", State::kStarted, "[]", {}},
      {"cdsCheckECFAfterOpen",
       State::kStarted,
       R"([{"table": {"fields": [{"name": "A", "type": "string", "size": 5}], "rows": []}}])",
       {}},
      {"AbrePorta", State::kStarted, nullptr, {}},
      {"FechaPorta", State::kStarted, "[]", {}},
      {"Estado_Imp", State::kStarted, R"(["002", false, false])", {}},
      {"VerificaData", State::kStarted, R"(["002", 0.0, "", "", true])", {}},
      {"Data_Imp", State::kStarted, kEsquemaValor, {}},
      {"BuscaTotGer", State::kStarted, kEsquemaValor, {}},
      {"Modelo_Impressora", State::kStarted, R"(["002", "", "", ""])", {}},
      {"Versao_Software_Basico", State::kStarted, kEsquemaValor, {}},
      {"InfImpTerm", State::kStarted, R"(["002", 0, "", "", ""])", {}},
      {"Carrega_Dados_Impressora", State::kStarted, R"([{"params": {"ESQUEMA": "002"}}])", {}},
      {"CarregaTotalizador", State::kStarted, R"(["", "", "", "", "", "002", 0, null])", {}},
      {"CarregaRelatorioGer", State::kStarted, R"(["", "", "", "", "", "", "", 0])", {}},
      {"CarregaAliquota",
       State::kStarted,
       R"(["002", {"table": {"fields": [{"name": "CDALIQIMPFIS", "type": "string", "size": 10},
           {"name": "VRALIQIMPFIS", "type": "float"},
           {"name": "IDALIQIMPFIS", "type": "string", "size": 1}], "rows": []}}])",
       {}},
      {"CarregaRecebimento",
       State::kStarted,
       R"(["", "002", 0, {"table": {"fields": [{"name": "CDTIPORECE", "type": "string", "size": 50},
           {"name": "NMTIPORECE", "type": "string", "size": 50},
           {"name": "IDEMIVALE", "type": "string", "size": 50},
           {"name": "CDFPIMPFIS", "type": "string", "size": 50},
           {"name": "IDTIPORECE", "type": "string", "size": 50},
           {"name": "IDTPBUTTON", "type": "string", "size": 50},
           {"name": "DSIMPFISCAL", "type": "string", "size": 50},
           {"name": "IDMOSTRARECE", "type": "string", "size": 50}],
         "rows": [["002", "Cartao Credito", "", "", "3", "5", "Cartao Credito", "S"]]}}])",
       {}},
      {"Config_FormaPg", State::kStarted, R"(["002", "Cheque", true, false])", {}},
      {"AbreCupom", State::kStarted, kOpenParams, opened},
      {"VendaItem", State::kReceipt, kItemParams, sold},
      {"Nr_Cupom", State::kStarted, R"(["", "002"])", {}},
      {"FechaCupom", State::kReceipt, kClosing, closed},
      {"ContadorCupomFiscalMFD", State::kStarted, kEsquemaValor, {}},
      {"NumeroSubstituicoesProprietario", State::kStarted, kEsquemaValor, {}},
      {"NumeroOperacoesNaoFiscais", State::kStarted, kEsquemaValor, {}},
      {"VendaBruta", State::kStarted, kEsquemaValor, {}},
      {"Descontos", State::kStarted, kEsquemaValor, {}},
      {"Cancelamentos", State::kStarted, kEsquemaValor, {}},
      {"NumeroIntervencoes", State::kStarted, kEsquemaValor, {}},
      {"NumeroReducoes", State::kStarted, kEsquemaValor, {}},
      {"ContadorRelatoriosGerenciaisMFD", State::kStarted, kEsquemaValor, {}},
      {"ContadorComprovantesCreditoMFD", State::kStarted, kEsquemaValor, {}},
      {"Atu_TotGeral",
       State::kDayWithSale,
       R"([{"params": {"CDFILIAL": "0001", "CDCAIXA": "001",
           "NRSERIEIMP": "IB010900000000000001", "ESQUEMACOR": "002", "IDVALIDA": "N"}}])",
       {}},
      {"Leitura_X_Imp", State::kStarted, R"(["", "002", ""])", new_document},
      {"Reducao_Z_Imp", State::kDayWithSale, R"(["", "002", ""])", reduced},
      {"DadosUltimaRedZ",
       State::kStarted,
       R"([{"array": ["002"]}, {"array": [null, null]}, {"table": {"fields": []}}])",
       {}},
      {"Retorno_Aliquotas_Imp", State::kStarted, R"(["002"])", {}},
      {"Estado_Gaveta_Imp", State::kStarted, R"([""])", {}},
      {"Abre_Gaveta_Imp", State::kStarted, R"(["002", false])", {}},
      {"Guilhotina", State::kStarted, R"(["", 1])", {}},
      {"Estado_HorVerao", State::kStarted, R"([""])", {}},
      {"Muda_Horario", State::kStarted, R"([""])", {}},
      {"Relatorio_Gerencial_Imp", State::kStarted, R"(["002", "K1", "K2", ""])", document_opened},
      {"Usa_CompNFis", State::kStarted, R"(["002", "texto"])", {}},
      {"FechRelatGerenc", State::kReport, R"(["002", true, false])", document_closed},
      {"Relatorio_Generico", State::kStarted, R"(["002", "K1", "K2", "linha\n", "DOC", ""])", {}},
      {"Conferencia_Formatada", State::kStarted, R"(["002", "", "", "", "", "", "x"])", {}},
      {"GravaDocumentosNaoFiscais", State::kStarted, R"(["DOC", "002", "RG", ""])", {}},
      {"Abre_Comp_NFiscalVinc", State::kDayWithSale, R"(["002", "Dinheiro", "10,00", ""])",
       document_opened},
      {"Fecha_Comp_NFiscalVinc", State::kLinkedSlip, R"(["002"])", document_closed},
      {"Cupom_NFiscNVinc", State::kTotalizers, R"(["002", "01", "5,00", "Dinheiro"])",
       new_document},
      {"ImprimeTef",
       State::kDayWithSale,
       R"(["DOC", "K1", "K2", "002", {"list": ["via 1\n"]}, null, null, null, "", "Dinheiro", "",
           0.0, 10.0, 1, "N", "PDV"])",
       {}},
      {"CodigoBarra", State::kStarted, R"(["002", "K1", "K2", 0, "7891000100103", "EAN13"])", {}},
      {"Cancela_UltimoItem", State::kReceipt, R"([""])", {}},
      {"Cancela_ItGenerico",
       State::kReceipt,
       R"(["", "001", "", "", "", "", "", "", "", 0.0, 0.0])",
       {}},
      {"Cancela_Cupom_Imp",
       State::kReceipt,
       R"([{"array": ["002", true, false, null, "1", "1", "S", "N"]}, {"array": [null]}])",
       closed},
      {"Acrescimo_Imp", State::kStarted, R"(["", ""])", {}},
      {"Cupom_Troca", State::kStarted, R"(["002", "K1", "K2", "texto"])", {}},
      {"DataMoviFiscal", State::kStarted, R"([""])", {}},
      // Till documents, fiscal-memory readings and the fiscal menu's files:
      // only that they return, and tell the operator, under every fault.
      {"ExportRedZ",
       State::kStarted,
       R"(["", "002", "0001", 0, "@host_table", "@host_table", "@host_table", "@host_table", "@host_table"])",
       {}},
      {"Suprimento", State::kStarted, R"(["", "002", 10.5])", new_document},
      {"Sangria", State::kStarted, R"(["", "002", 0.0])", new_document},
      {"GeraReciboSangria",
       State::kStarted,
       R"(["", "DOC", "K1", "K2", "0001", 0, "", "@host_table", "@host_table", "@host_table", "@host_table", "@host_table", "@host_table", "@host_table", "@host_table", {"date": "2026-12-10T18:00:00"}, true, true, false, "@host_table", "@host_table", "@host_table", "@host_table", false, "@host_table", "N", "S", "N", "S", "002", false, false, true, "", ""])",
       {}},
      {"Relatorio_Produto",
       State::kStarted,
       R"(["", "A", "DOC", "K1", "K2", "", "@host_table", "N", "S", "002", false])",
       {}},
      {"RegistroVenda", State::kStarted, R"(["K1", "K2", "002", "@host_table", "0012"])", {}},
      {"ImprimeMesasAbertas",
       State::kStarted,
       R"(["@host_table", "K1", "K2", "002", "", "", "@host_table"])",
       {}},
      {"imprimeProdutosTransf",
       State::kStarted,
       R"(["K1", "K2", "002", "", "", "@host_table"])",
       {}},
      {"imprimeTipoRece", State::kStarted, R"(["K1", "K2", "002", "DOC", "texto\n", ""])", {}},
      {"Comp_DebitoCons",
       State::kStarted,
       R"(["002", "@host_table", 5.0, "Convenio", "4471", "ANA", "15", "", "", 50.0, 0.0, 0.0, "1", "", "T", "100", "", null])",
       {}},
      {"Imp_CompVenCred",
       State::kStarted,
       R"(["002", "@host_table", "@host_table", 5.0, "Credito", "4471", "ANA", "15", "", "", 10.0, 0.0, 0.0, "0"])",
       {}},
      {"Compr_CredPessoal",
       State::kStarted,
       R"(["", "", "DOC", "K1", "K2", "002", "", "", "@host_table", 20.0, "ANA", "0042", "", "", "", "", "", "", "", "", "", "", "", "", "", "LANCHES", false, ""])",
       {}},
      {"Cancela_Cred_Pessoal",
       State::kStarted,
       R"(["", "DOC", "K1", "K2", "002", "", "0042", "15", "ANA", "", "Dinheiro", 30.0, 20.0, "LANCHES"])",
       {}},
      {"Cabecalho", State::kStarted, R"(["K1", "002", "SALDO", "003", "", ""])", {}},
      {"ImpSaldo", State::kStarted, R"(["002", "@host_table", "4471", "ANA"])", {}},
      {"SaldoNegativo",
       State::kStarted,
       R"(["K1", "002", "@host_table", "@host_table", "SALDO", "003", "", ""])",
       {}},
      {"Saldo_CredPessoal", State::kStarted, R"(["K1", "K2", "002", "SALDO", "@host_table"])", {}},
      {"ImprimeProdBloq", State::kStarted, R"(["K1", "K2", "002", "@host_table"])", {}},
      {"Extrato", State::kStarted, R"(["linha\n", "002"])", {}},
      {"Memoria_Fiscal_Imp", State::kStarted, R"(["002", "R", "1", "1", ""])", {}},
      {"EmiteLeituraMemoriaFiscal", State::kStarted, R"(["002", "1", "1", "S", "REDUCAO"])", {}},
      {"EmiteLeituraMemoriaFiscalSerial",
       State::kStarted,
       R"([{"array": ["002", "01/12/2026", "10/12/2026", "S", "DATA"]}, null])",
       {}},
      {"geraEad", State::kStarted, R"(["ausente.txt"])", {}},
      {"geraEspelhoMfd",
       State::kStarted,
       R"([{"array": ["002", "", "", "", "", "", "10/12/2026", "10/12/2026", "1"]}, null])",
       {}},
      {"Gera_ArquivoMFD",
       State::kStarted,
       R"([{"array": [{"table": {"fields": [{"name": "NRSERIEECF", "type": "string", "size": 20}, {"name": "IDESQUEMA", "type": "string", "size": 20}, {"name": "CDFILIAL", "type": "string", "size": 20}, {"name": "CDCAIXA", "type": "string", "size": 20}, {"name": "CDPORTAIMPFIS", "type": "string", "size": 20}], "rows": [["IB010900000000000001", "002", "0001", "001", "COM1"]]}}, "01/12/2026", "10/12/2026", "MF", "D"]}, null])",
       {}},
      {"GeraCatGenerica",
       State::kStarted,
       R"([{"array": [{"table": {"fields": [{"name": "NRSERIEECF", "type": "string", "size": 20}, {"name": "IDESQUEMA", "type": "string", "size": 20}, {"name": "CDFILIAL", "type": "string", "size": 20}, {"name": "CDCAIXA", "type": "string", "size": 20}, {"name": "CDPORTAIMPFIS", "type": "string", "size": 20}], "rows": [["IB010900000000000001", "002", "0001", "001", "COM1"]]}}, "01/12/2026", "10/12/2026"]}, {"list": []}])",
       {}},
      {"DataHoraGravacaoUsuarioSWBasicoMFAdicional", State::kStarted, R"(["002", "", "", ""])", {}},
      {"ImprimeDadosPaf",
       State::kStarted,
       R"([{"array": ["K1", "K2", "002", "@host_table", "@host_table", "DOC"]}, null])",
       {}},
  };
}

// The host table the till documents and listings are given: empty, with the
// fields they read, so that they run to the end on any printer state.
constexpr const char* kHostTable = R"({"table": {"fields": [
    {"name": "VRSALDCONFAM", "type": "float"}, {"name": "VRMOVIVEND", "type": "float"},
    {"name": "NRMESA", "type": "string", "size": 20},
    {"name": "NRENVELOPE", "type": "string", "size": 20},
    {"name": "NMFAMILISALD", "type": "string", "size": 20},
    {"name": "CDTIPOCONS", "type": "string", "size": 20},
    {"name": "CDPRODUTO", "type": "string", "size": 20},
    {"name": "CDPROD", "type": "string", "size": 20},
    {"name": "NMTIPORECE", "type": "string", "size": 20},
    {"name": "NRMESADSCOMORIT", "type": "string", "size": 20},
    {"name": "NMTIPOCONS", "type": "string", "size": 20},
    {"name": "NMPROD", "type": "string", "size": 20},
    {"name": "CDPROTECLADO", "type": "string", "size": 20},
    {"name": "NMPRODUTO", "type": "string", "size": 20},
    {"name": "STQTDE", "type": "string", "size": 20}, {"name": "VRFECHAINF", "type": "float"},
    {"name": "STVALOR", "type": "string", "size": 20},
    {"name": "QTPRODCOMVEN", "type": "float"}, {"name": "VRPRECCOMVEN", "type": "float"},
    {"name": "SALDOFAM", "type": "float"}]}})";

// "@host_table" in a sample stands for kHostTable.
void PutHostTables(Json& json) {
  // Replaced wherever it appears, at any depth, so a table nested inside an array or object
  // argument is filled in too.
  if (json == Json("@host_table")) {
    json = Json::parse(kHostTable);
  } else if (json.is_structured()) {
    // Recurses into arrays and objects alike; every scalar other than the marker is left as it is.
    for (auto& element : json) PutHostTables(element);
  }
}

Json ArgsOf(const SampleCall& sample) {
  // Wrapped in a one-element array because operations take their arguments as a list.
  if (sample.args == nullptr) return Json::array({Json::parse(kStartParams)});
  // Parsed afresh on every call, so each run gets its own argument object even when a run writes
  // outputs back into it.
  Json args = Json::parse(sample.args);
  PutHostTables(args);
  return args;
}

// Checks both directions: every operation in the table has a sample whose arguments its check
// accepts, and every sample names exactly one operation.
TEST(FaultMatrixSamplesTest, EveryOperationHasASampleCallOfItsShape) {
  // The pointers into calls stay valid because calls outlives the map and is not changed after the
  // map is filled.
  std::map<std::string, const SampleCall*> samples;
  const std::vector<SampleCall> calls = SampleCalls();
  for (const SampleCall& call : calls) samples[call.name] = &call;
  for (const auto& [name, operation] : Operations()) {
    auto it = samples.find(name);
    if (it == samples.end()) {
      // Reported without stopping, so one test run lists every operation that lacks a sample.
      ADD_FAILURE() << name << " has no sample call in the fault matrix";
      continue;
    }
    // Fails when the operation's check throws on the sample's arguments, i.e. the sample has not
    // the shape the operation expects.
    EXPECT_NO_THROW(operation.check(ArgsOf(*it->second))) << name;
  }
  for (const SampleCall& call : calls) {
    EXPECT_EQ(Operations().count(call.name), 1u) << call.name << " is not an operation";
  }
}

// In every entry of kFaults exactly one of per_call and standing is set, and RunOnce chooses its
// path by which one is non-null.
struct Fault {
  const char* name;
  // A per-call fault: the control command, " nth N" added.
  const char* per_call;
  // A standing condition set before the call.
  const char* standing;
};

// Three standing conditions and three per-call faults; per-call faults start at the first vendor
// call, standing ones also have a run with nth 0, set before the call.
constexpr Fault kFaults[] = {
    {"printer off", nullptr, "power off"},
    {"paper out", nullptr, "paper end"},
    {"clock a day behind", nullptr, "clock-skew -86400"},
    {"NAK", "nak next", nullptr},
    {"refusal", "fail next -1", nullptr},
    {"done but no answer", "done-no-answer next", nullptr},
};

class FaultMatrixTest : public ::testing::Test {
 protected:
  // Module state is reset before the emulator library is loaded so no driver state from an earlier
  // test carries over.
  void SetUp() override {
    ZelResetModuleState();
    library_ = sandbox_.OpenLibrary("IBMFI32.dll");
    ASSERT_NE(library_, nullptr) << sandbox_.LastErrorText();
    // The emulator's control function drives the simulated printer: reset, state, the fault
    // commands and clear all go through it.
    control_ = reinterpret_cast<ControlFn>(sandbox_.LibrarySymbol(library_, "IBM_EMU_Control"));
    ASSERT_NE(control_, nullptr);
    // Sent once per test; each run then starts from "reset" in Prepare.
    Control("init");
  }
  void TearDown() override {
    // Read before the reset, so the driver library loaded during the test is still known and can
    // be closed afterwards.
    zel::platform::LibraryHandle driver_handle = ImpFisDLLHandle;
    ZelResetModuleState();
    // The driver handle is closed before the emulator library opened in SetUp.
    sandbox_.CloseLibrary(driver_handle);
    sandbox_.CloseLibrary(library_);
  }

  // Every control command must answer 1; the answer is returned up to its first NUL, which for
  // "state" is the state text the effects parse.
  std::string Control(const std::string& command) {
    char answer[4096] = {};
    EXPECT_EQ(control_(command.c_str(), answer, sizeof answer), 1) << command << ": " << answer;
    return answer;
  }

  // A fresh printer and driver in the state the sample needs.
  void Prepare(State setup) {
    // Each run begins from a reset printer, reset module state and an emptied host, so no dialog
    // or state from the previous run remains.
    Control("reset");
    ZelResetModuleState();
    host_.Clear();
    // Any question the operation puts to the operator is answered false.
    host_.SetDefaultAnswer(false);
    // Every setup starts with a StartImpFiscal that must return true.
    Call("StartImpFiscal", Json::array({Json::parse(kStartParams)}), true);
    if (setup == State::kStarted) return;
    if (setup == State::kTotalizers) {
      // Invoked directly rather than through Call, so a false result here does not fail the setup.
      FindOperation("CarregaTotalizador")
          .invoke(Json::parse(R"(["", "", "", "", "", "002", 0, null])"));
      // Clearing the host after each setup leaves only the sample's own dialogs for the operator
      // check.
      host_.Clear();
      return;
    }
    if (setup == State::kReport) {
      Call("Relatorio_Gerencial_Imp", Json::parse(R"(["002", "K1", "K2", ""])"), true);
      host_.Clear();
      return;
    }
    Call("AbreCupom", Json::parse(kOpenParams), true);
    Call("VendaItem", Json::parse(kItemParams), true);
    // kReceipt stops with the receipt still open; every other state that gets here closes it
    // first.
    if (setup != State::kReceipt) Call("FechaCupom", Json::parse(kClosing), true);
    if (setup == State::kLinkedSlip) {
      Call("Abre_Comp_NFiscalVinc", Json::parse(R"(["002", "Dinheiro", "10,00", ""])"), true);
    }
    host_.Clear();
  }

  // Looks the operation up by name and runs it; only setup steps pass must_succeed as true.
  void Call(const std::string& name, const Json& args, bool must_succeed) {
    const CallOutcome outcome = FindOperation(name).invoke(args);
    if (must_succeed) {
      ASSERT_EQ(outcome.result, Json(true)) << name;
    }
  }

  // Runs one sample under one fault; false when the fault did not fire (the
  // operation makes fewer vendor calls than `nth`).
  // A standing condition is set before the call for `nth` 0, else just
  // before the operation's `nth` vendor call.
  bool RunOnce(const SampleCall& sample, const Fault& fault, int nth) {
    // A fresh setup per run, so every nth starts from the same printer state.
    Prepare(sample.setup);
    // Taken before any fault is set, so the effect compares the untouched setup state with the
    // outcome.
    const std::string before = Control("state");
    // Resets the counter and leaves the wrappers unarmed; per-call runs and nth 0 runs keep arm_at
    // at 0.
    mid_call = MidCall{control_, "", 0, 0};
    if (fault.per_call != nullptr) {
      // Example: "nak next" with nth 2 becomes "nak next nth 2", a NAK on the operation's second
      // vendor call.
      Control(std::string(fault.per_call) + " nth " + std::to_string(nth));
    } else if (nth == 0) {
      // With nth 0 the condition already holds when the operation starts.
      Control(fault.standing);
    } else {
      mid_call.command = fault.standing;
      mid_call.arm_at = nth;
      // Only this path installs the wrappers; the per-call faults are counted by the emulator
      // itself.
      WrapEntryPoints();
    }
    CallOutcome outcome;
    try {
      // Runs the sample as the host would, by name through the operation table.
      outcome = FindOperation(sample.name).invoke(ArgsOf(sample));
    } catch (const zel::ConvertError&) {
      // The host runtime's conversion error is the interface's own way of
      // telling that an answer was not a number (an unanswered grand-total
      // query): the host gets it as its own exception.
      outcome.result = Json(false);
    } catch (const std::exception& e) {
      // Any other exception fails the test, and the run counts as not fired, which ends the series
      // for this fault.
      ADD_FAILURE() << "an exception reached the host: " << e.what();
      return false;
    }
    // Read while the fault may still be pending, to learn whether it was used.
    const std::string state = Control("state");
    // A per-call fault counts as unused when the state text still contains the first four letters
    // of its command, e.g. "nak " or "fail"; a mid-call condition counts as unused when fewer
    // vendor calls were made than arm_at.
    if ((fault.per_call != nullptr &&
         state.find(std::string(fault.per_call).substr(0, 4)) != std::string::npos) ||
        (mid_call.arm_at > 0 && mid_call.calls < mid_call.arm_at)) {
      mid_call = MidCall{};
      // Cleared even when unused so that the pending fault does not stay with the printer into the
      // next run.
      Control("clear");
      return false;  // the fault did not fire: no N-th call
    }
    mid_call = MidCall{};
    Control("clear");
    // The state the effect compares with before is read only once the fault has been cleared.
    const std::string after = Control("state");
    if (sample.effect) {
      const bool done = sample.effect(before, after);
      // The host must report true exactly when the printer shows the effect, under every fault and
      // every nth.
      EXPECT_EQ(outcome.result, Json(done))
          << "the printer " << (done ? "did" : "did not do") << " it\n"
          << before << "--\n"
          << after;
      // A false result must come with at least one dialog, so the failure reached the operator.
      if (outcome.result == Json(false)) {
        EXPECT_FALSE(host_.dialogs().empty()) << "the operator was not told";
      }
    }
    // Samples without an effect are checked only for returning without an exception other than the
    // conversion error.
    return true;
  }

  zel::test::SandboxPlatform sandbox_;
  zel::RecordingHost host_;
  zel::platform::LibraryHandle library_ = nullptr;
  ControlFn control_ = nullptr;
};

// Each sample is run under each fault for increasing nth until the fault no longer fires or nth
// passes 40.
TEST_F(FaultMatrixTest, EveryOperationUnderEveryFaultOnEveryCall) {
  int runs = 0;
  for (const SampleCall& sample : SampleCalls()) {
    for (const Fault& fault : kFaults) {
      // Per-call faults start at the first vendor call; standing conditions start at 0, set before
      // the call.
      for (int nth = fault.per_call != nullptr ? 1 : 0; nth <= 40; ++nth) {
        SCOPED_TRACE(sample.name + " / " + fault.name + " / call " + std::to_string(nth));
        // Ends this fault's series at the first nth the operation never reaches, since it makes no
        // more vendor calls.
        if (!RunOnce(sample, fault, nth)) break;
        ++runs;
      }
    }
  }
  // Every sample ran at least under the standing conditions.
  EXPECT_GE(runs, static_cast<int>(SampleCalls().size() * 3));
  // Stores the run count as a property of the test in googletest's result output.
  RecordProperty("runs", runs);
}

}  // namespace
}  // namespace ecf
