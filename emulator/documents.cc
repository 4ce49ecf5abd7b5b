// Non-fiscal documents (non-fiscal receipts, linked credit/debit slips,
// gerencial reports, supply and withdrawal), the payment-form and totalizer
// tables, and the small commands: drawer, cutter, barcodes, daylight saving.
#include "emulator/amounts.h"
#include "emulator/printer.h"

namespace zel::emu {
namespace {

// Returns true only when `s` is non-empty and every character is in `allowed`. An empty text
// always fails, so each caller's blank input is refused here or falls through to another branch.
bool AllOf(std::string_view s, std::string_view allowed) {
  return !s.empty() && s.find_first_not_of(allowed) == std::string_view::npos;
}

constexpr std::string_view kDigits = "0123456789";

// The start of a refusal for an unusable argument.
std::string Invalid(std::string_view what) {
  return "par\xE2metro inv\xE1lido: " + std::string(what);
}

// Whether `data` can be printed as a barcode of `kind`.
bool BarcodeDataValid(std::string_view kind, std::string_view data) {
  // Each named kind checks its alphabet and its length. For example, EAN13 accepts 12 or 13
  // digits, and ITF needs an even count up to 30, so "1234" passes and "123" fails.
  size_t n = data.size();
  if (kind == "EAN13") return AllOf(data, kDigits) && (n == 12 || n == 13);
  if (kind == "EAN8") return AllOf(data, kDigits) && (n == 7 || n == 8);
  if (kind == "UPCA") return AllOf(data, kDigits) && (n == 11 || n == 12);
  if (kind == "UPCE") return AllOf(data, kDigits) && n >= 6 && n <= 8;
  if (kind == "ISBN") return AllOf(data, kDigits) && (n == 9 || n == 10);
  if (kind == "ITF") return AllOf(data, kDigits) && n % 2 == 0 && n <= 30;
  if (kind == "MSI") return AllOf(data, kDigits) && n <= 30;
  if (kind == "PLESSEY") return AllOf(data, "0123456789ABCDEF") && n <= 30;
  if (kind == "CODABAR") return AllOf(data, "0123456789-$:/.+ABCD") && n <= 30;
  if (kind == "CODE39")
    return AllOf(data, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%") && n <= 30;
  // CODE93 and CODE128: printable ASCII.
  if (n == 0 || n > 48) return false;
  // Kinds not named above reach this loop. Each byte must lie between space and tilde. Where char
  // is signed, bytes from 0x80 up are negative and fail as well.
  for (char c : data) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

int Printer::ProgramPaymentForm(std::string_view name, std::string_view linked) {
  // The name is compared trimmed, and the linked flag is compared trimmed and upper-cased, so " s
  // " counts as "S".
  std::string n = Trim(name);
  std::string l = Upper(Trim(linked));
  if (n.empty()) {
    return Refuse(kInvalidParameter, kSt1ParamCount, 0,
                  Invalid("nome da forma de pagamento em branco"));
  }
  if (n.size() > 16) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  Invalid("nome da forma de pagamento com mais de 16 caracteres"));
  }
  // A blank flag is accepted. With the expression below, a blank flag, "1" and "S" all make the
  // form accept linked slips, and only "0" and "N" turn it off.
  if (!(l.empty() || l == "1" || l == "0" || l == "S" || l == "N")) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, Invalid("permite vinculado (1, 0, S ou N)"));
  }
  // A name that is already in the table succeeds before the open-document and table-full checks.
  // Reprogramming an existing form therefore never fails and never changes its linked flag.
  for (const PaymentForm& f : memory_.forms) {
    if (SameName(f.name, n)) return Ok();  // already programmed
  }
  if (memory_.open != OpenDocument::kNone) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, OpenDocumentName() + " aberto");
  }
  if (static_cast<int>(memory_.forms.size()) >= kMaxPaymentForms) {
    return Refuse(
        kExecutionError, 0, kSt2MemoryFull | kSt2NotExecuted,
        "tabela de formas de pagamento lotada (" + std::to_string(kMaxPaymentForms) + ")");
  }
  memory_.forms.push_back(PaymentForm{n, l != "0" && l != "N"});
  return Ok();
}

int Printer::NameTotalizer(int index, std::string_view name) {
  std::string n = Trim(name);
  if (n.empty()) {
    return Refuse(kInvalidParameter, kSt1ParamCount, 0, Invalid("nome do totalizador em branco"));
  }
  if (index < 1 || index > kMaxTotalizers) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  Invalid("\xEDndice do totalizador " + std::to_string(index) + " (1 a " +
                          std::to_string(kMaxTotalizers) + ")"));
  }
  if (n.size() > 19) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  Invalid("nome do totalizador com mais de 19 caracteres"));
  }
  // Indexes run from 1 to kMaxTotalizers, and `slot` is a reference into the table, so the
  // assignment at the end renames the slot in place.
  std::string& slot = memory_.totalizers[index - 1];
  // Giving a slot its current name again succeeds at once, even while a document is open or the
  // day has movement.
  if (slot == n) return Ok();
  // A name may sit in only one slot. The same name under another index is refused, and the message
  // gives that index.
  for (int i = 0; i < kMaxTotalizers; ++i) {
    if (i != index - 1 && SameName(memory_.totalizers[i], n)) {
      return Refuse(kExecutionError, 0, kSt2NotExecuted,
                    "totalizador " + n + " j\xE1 programado no \xEDndice " + Digits(i + 1, 2));
    }
  }
  // A named totalizer is renamed only while the day has no movement.
  if (memory_.open != OpenDocument::kNone) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, OpenDocumentName() + " aberto");
  }
  // An empty slot can be named at any time once no document is open. A slot that already has a
  // name can be renamed only when no movement date is set.
  if (!slot.empty() && memory_.movement_date != 0) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted,
                  "totalizador " + Digits(index, 2) + " (" + slot +
                      ") s\xF3 pode ser renomeado sem movimento no dia");
  }
  slot = n;
  return Ok();
}

int Printer::NonFiscalReceipt(std::string_view totalizer, std::string_view amount,
                              std::string_view form) {
  std::string t = Trim(totalizer);
  int slot = -1;
  // One or two digits name the slot by number: "7" or "07" gives slot 6. "0" gives -1, which the
  // check below refuses. Any other text, "123" included, is looked up as a name.
  if (AllOf(t, kDigits) && t.size() <= 2) {
    slot = std::stoi(t) - 1;
  } else {
    // The loop does not stop at the first match, so if two slots compare as the same name, the
    // higher index wins.
    for (int i = 0; i < kMaxTotalizers; ++i) {
      if (!memory_.totalizers[i].empty() && SameName(memory_.totalizers[i], t)) slot = i;
    }
  }
  if (slot < 0 || slot >= kMaxTotalizers || memory_.totalizers[slot].empty()) {
    return Refuse(kTotalizerNotProgrammed, 0, kSt2NotExecuted,
                  "totalizador n\xE3o fiscal n\xE3o programado: " + t);
  }
  // The amount must parse and be greater than zero and no more than kMaxAmount. A zero or blank
  // receipt is refused.
  auto v = ParseCentsField(amount);
  if (!v || *v <= 0 || *v > kMaxAmount) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, Invalid("valor"));
  }
  // A blank form defaults to the form named "Dinheiro". That form must itself be programmed, or
  // the call is refused.
  int index = FindForm(IsBlank(form) ? "Dinheiro" : form);
  if (index < 0) {
    return Refuse(kFormNotProgrammed, 0, kSt2NotExecuted,
                  "forma de pagamento n\xE3o programada: " + Trim(form));
  }
  // All argument checks come before CheckNewDocument and NextCoo, so a refused call consumes no
  // COO and changes no counter.
  if (int gate = CheckNewDocument(true); gate != kOk) return gate;
  int coo = NextCoo(true);
  Counters& c = memory_.counters;
  // GNF counts up to 999999 and then wraps to 1, never to 0. The same rule is used for CDC and GRG
  // below.
  c.gnf = c.gnf >= 999999 ? 1 : c.gnf + 1;
  DayTotals& day = memory_.day;
  // The amount is added to the totalizer's day total and to the payment form's day total. Supply
  // adds to the form total in the same way, and Withdrawal subtracts from it.
  day.nonfiscal[slot] += *v;
  day.nonfiscal_count[slot]++;
  day.forms[index] += *v;

  TapeDocument doc(config_);
  doc.Header(Now(), "GNF:" + Digits(c.gnf, 6) + " COO:" + Digits(coo, 6));
  doc.Title("COMPROVANTE N\xC3O FISCAL");
  doc.LeftRight(Digits(slot + 1, 2) + " " + memory_.totalizers[slot], Money(*v));
  doc.LeftRight("TOTAL R$", Money(*v));
  doc.LeftRight(memory_.forms[index].name, Money(*v));
  doc.Trailer(Now(), coo);
  Print(doc, true);
  // The detail is kept under the totalizer's stored name, not under the text the caller passed, so
  // "07" and the name are recorded alike.
  KeepNonFiscalDetail(coo, c.gnf, memory_.totalizers[slot], *v, index);
  return Ok();
}

int Printer::OpenLinked(std::string_view form, std::string_view amount, std::string_view coo) {
  // The form is looked up before the blank check, but a blank form is still refused first, with
  // its own message.
  int index = FindForm(form);
  if (IsBlank(form)) {
    return Refuse(kInvalidParameter, kSt1ParamCount, 0, Invalid("forma de pagamento em branco"));
  }
  if (index < 0) {
    return Refuse(kFormNotProgrammed, 0, kSt2NotExecuted,
                  "forma de pagamento n\xE3o programada: " + Trim(form));
  }
  std::string coo_text = Trim(coo);
  // A blank COO is allowed. A given COO must be all digits and at most 6 long, so "12a" and
  // "1234567" are both refused.
  if (!coo_text.empty() && (!AllOf(coo_text, kDigits) || coo_text.size() > 6)) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, Invalid("COO do cupom vinculado"));
  }
  // A blank amount becomes 0. Further down, 0 means "the whole balance still open on the chosen
  // payment".
  auto v = IsBlank(amount) ? std::optional<int64_t>(0) : ParseCentsField(amount);
  if (!v || *v > kMaxAmount) return Refuse(kInvalidParameter, 0, kSt2ParamType, Invalid("valor"));
  if (int gate = CheckNewDocument(true); gate != kOk) return gate;
  // The slip belongs to the last receipt of the day, paid with this form.
  Receipt& last = memory_.last_receipt;
  // A slip can attach only to the last fiscal receipt, and only if that receipt exists, is not
  // cancelled and has a COO at or after the current day's first COO.
  bool receipt_ok = last.ccf != 0 && !last.cancelled && memory_.movement_date != 0 &&
                    last.coo >= memory_.day.first_coo;
  if (!coo_text.empty()) {
    int named = std::stoi(coo_text);
    // A named COO passes if it lies between the last receipt's COO and the current counter. With
    // last COO 120 and counter 122, any of 120 to 122 is accepted, and 119 is refused.
    receipt_ok = receipt_ok && named >= last.coo && named <= memory_.counters.coo;
  }
  int payment = -1;
  for (size_t i = 0; receipt_ok && i < last.payments.size(); ++i) {
    const Payment& p = last.payments[i];
    int64_t left = p.amount - p.linked_used;
    // The first payment in this form with a balance left is chosen. If an amount is given it must
    // fit: with 30,00 paid and 10,00 already used, 20,00 is left, so 25,00 skips that payment and
    // 15,00 takes it.
    if (p.form == index && left > 0 && (*v == 0 || *v <= left)) {
      payment = static_cast<int>(i);
      break;
    }
  }
  // The reason checks the causes in order and reports the first one that fails, ending with "no
  // payment with a balance" once the receipt itself qualifies.
  if (payment < 0) {
    std::string why = last.ccf == 0    ? "nenhum cupom fiscal emitido"
                      : last.cancelled ? "\xFAltimo cupom fiscal cancelado"
                      : memory_.movement_date == 0 || last.coo < memory_.day.first_coo
                          ? "\xFAltimo cupom fiscal de um movimento j\xE1 encerrado"
                      : !receipt_ok ? "COO " + coo_text + " n\xE3o \xE9 do \xFAltimo cupom fiscal"
                                    : "nenhum pagamento em " + memory_.forms[index].name +
                                          " no \xFAltimo cupom fiscal com saldo" +
                                          (*v == 0 ? std::string() : " de " + Money(*v));
    return Refuse(kExecutionError, 0, kSt2NotExecuted, "comprovante vinculado recusado: " + why);
  }
  Payment& p = last.payments[payment];
  // With amount 0, the slip takes the whole rest: 30,00 paid less 10,00 used gives 20,00.
  int64_t value = *v == 0 ? p.amount - p.linked_used : *v;
  // The receipt's own slips do not stop it from being cancelled.
  bool receipt_cancellable = memory_.last_was_receipt;
  // The flag is read before NextCoo and written back after it, so giving the slip its number
  // leaves the receipt as cancellable as it was.
  int number = NextCoo(true);
  memory_.last_was_receipt = receipt_cancellable;
  Counters& c = memory_.counters;
  c.gnf = c.gnf >= 999999 ? 1 : c.gnf + 1;
  c.cdc = c.cdc >= 999999 ? 1 : c.cdc + 1;
  // The used amount grows by the slip's value, so the next slip on the same payment sees only what
  // remains.
  p.linked_used += value;
  // The slip stays open for PrintText until CloseLinked, which resets `open` and sets
  // linked_payment back to -1.
  memory_.open = OpenDocument::kLinked;
  memory_.linked_payment = payment;

  TapeDocument doc(config_);
  doc.Header(Now(), "GNF:" + Digits(c.gnf, 6) + " COO:" + Digits(number, 6));
  doc.LeftRight("", "CDC:" + Digits(c.cdc, 4));
  doc.Title(
      "COMPROVANTE CR\xC9"
      "DITO OU D\xC9"
      "BITO");
  doc.LeftRight("COO do documento vinculado:", Digits(last.coo, 6));
  doc.LeftRight(memory_.forms[index].name, Money(value));
  doc.Rule();
  Print(doc, false);
  return Ok();
}

int Printer::PrintText(std::string_view text) {
  // Free text is accepted only inside an open linked slip or gerencial report. The refusal names
  // an open fiscal receipt when that is the case.
  if (memory_.open != OpenDocument::kLinked && memory_.open != OpenDocument::kReport) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted,
                  memory_.open == OpenDocument::kReceipt
                      ? "comprovante vinculado ou relat\xF3rio gerencial n\xE3o aberto (cupom "
                        "fiscal aberto)"
                      : "comprovante vinculado ou relat\xF3rio gerencial n\xE3o aberto");
  }
  if (text.size() > 8192) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  Invalid("texto com mais de 8192 caracteres"));
  }
  // A failed paper check returns kExecutionError directly, without calling Refuse here.
  if (CheckPaper() != kOk) return kExecutionError;
  TapeDocument doc(config_);
  // Empty text is allowed and prints an empty document.
  if (!text.empty()) doc.Text(text);
  Print(doc, false);
  return Ok();
}

int Printer::CloseLinked() {
  if (memory_.open != OpenDocument::kLinked) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, "comprovante vinculado n\xE3o aberto");
  }
  // The closing prints the document's trailer: like every printing command
  // it needs paper.
  if (CheckPaper() != kOk) return kExecutionError;
  TapeDocument doc(config_);
  doc.Trailer(Now(), memory_.counters.coo);
  Print(doc, true);
  memory_.open = OpenDocument::kNone;
  memory_.linked_payment = -1;
  return Ok();
}

int Printer::Report(std::string_view text) {
  // While a report is open, each further call goes to PrintText and continues the same report.
  // Only with no report open does the call open a new one and consume a COO.
  if (memory_.open == OpenDocument::kReport) return PrintText(text);
  if (text.size() > 8192) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  Invalid("texto com mais de 8192 caracteres"));
  }
  // The 8192-character limit is checked before CheckNewDocument, so an overlong text consumes no
  // COO.
  if (int gate = CheckNewDocument(true); gate != kOk) return gate;
  int coo = NextCoo(true);
  Counters& c = memory_.counters;
  c.gnf = c.gnf >= 999999 ? 1 : c.gnf + 1;
  c.grg = c.grg >= 999999 ? 1 : c.grg + 1;
  // The report stays open until CloseReport. Barcode and PrintText work only while it is open.
  memory_.open = OpenDocument::kReport;
  TapeDocument doc(config_);
  doc.Header(Now(), "GNF:" + Digits(c.gnf, 6) + " COO:" + Digits(coo, 6));
  doc.LeftRight("", "GRG:" + Digits(c.grg, 6));
  doc.Title("RELAT\xD3RIO GERENCIAL");
  if (!IsBlank(text)) doc.Text(text);
  Print(doc, false);
  return Ok();
}

int Printer::CloseReport() {
  if (memory_.open != OpenDocument::kReport) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, "relat\xF3rio gerencial n\xE3o aberto");
  }
  if (CheckPaper() != kOk) return kExecutionError;
  TapeDocument doc(config_);
  doc.Trailer(Now(), memory_.counters.coo);
  Print(doc, true);
  memory_.open = OpenDocument::kNone;
  return Ok();
}

int Printer::Supply(std::string_view amount, std::string_view form) {
  auto v = ParseCentsField(amount);
  if (!v || *v <= 0 || *v > kMaxAmount) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, Invalid("valor do suprimento"));
  }
  // A blank form defaults to "Dinheiro", as in NonFiscalReceipt. The supply is added to that
  // form's day total.
  int index = FindForm(IsBlank(form) ? "Dinheiro" : form);
  if (index < 0) {
    return Refuse(kFormNotProgrammed, 0, kSt2NotExecuted,
                  "forma de pagamento n\xE3o programada: " + Trim(form));
  }
  if (int gate = CheckNewDocument(true); gate != kOk) return gate;
  int coo = NextCoo(true);
  Counters& c = memory_.counters;
  c.gnf = c.gnf >= 999999 ? 1 : c.gnf + 1;
  memory_.day.supply += *v;
  memory_.day.supply_count++;
  memory_.day.forms[index] += *v;
  TapeDocument doc(config_);
  doc.Header(Now(), "GNF:" + Digits(c.gnf, 6) + " COO:" + Digits(coo, 6));
  doc.Title("COMPROVANTE N\xC3O FISCAL");
  doc.LeftRight("SUPRIMENTO", Money(*v));
  doc.LeftRight(memory_.forms[index].name, Money(*v));
  doc.Trailer(Now(), coo);
  Print(doc, true);
  KeepNonFiscalDetail(coo, c.gnf, "Suprimento", *v, index);
  return Ok();
}

int Printer::Withdrawal(std::string_view amount) {
  auto v = ParseCentsField(amount);
  if (!v || *v <= 0 || *v > kMaxAmount) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, Invalid("valor da sangria"));
  }
  if (int gate = CheckNewDocument(true); gate != kOk) return gate;
  int coo = NextCoo(true);
  Counters& c = memory_.counters;
  c.gnf = c.gnf >= 999999 ? 1 : c.gnf + 1;
  memory_.day.withdrawal += *v;
  memory_.day.withdrawal_count++;
  // A withdrawal takes no form and always reduces form index 0.
  memory_.day.forms[0] -= *v;  // money leaves the drawer
  TapeDocument doc(config_);
  doc.Header(Now(), "GNF:" + Digits(c.gnf, 6) + " COO:" + Digits(coo, 6));
  doc.Title("COMPROVANTE N\xC3O FISCAL");
  doc.LeftRight("SANGRIA", Money(*v));
  doc.Trailer(Now(), coo);
  Print(doc, true);
  KeepNonFiscalDetail(coo, c.gnf, "Sangria", *v, -1);
  return Ok();
}

int Printer::OpenDrawer() {
  memory_.drawer_open = true;
  return Ok();
}

int Printer::DrawerState(int* state) {
  *state = memory_.drawer_open ? 1 : 0;
  // The cashier pushes the drawer shut once its opening has been seen.
  memory_.drawer_open = false;
  return Ok();
}

int Printer::Cut(int mode) {
  // Mode 0 is a full cut and mode 1 a partial cut. Any other value is refused.
  if (mode != 0 && mode != 1) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, Invalid("modo de corte (0 ou 1)"));
  }
  // Only an open fiscal receipt blocks the cut. An open slip or report does not.
  if (memory_.open == OpenDocument::kReceipt) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, "cupom fiscal aberto");
  }
  if (CheckPaper() != kOk) return kExecutionError;
  // The cut line is appended straight to printout_, without a TapeDocument.
  printout_ += mode == 0 ? "--------------------- corte ---------------------\n"
                         : "- - - - - - - - - corte parcial - - - - - - - - -\n";
  return Ok();
}

int Printer::Barcode(std::string_view kind, std::string_view data) {
  // Barcodes print only inside an open gerencial report.
  if (memory_.open != OpenDocument::kReport) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, "relat\xF3rio gerencial n\xE3o aberto");
  }
  if (!BarcodeDataValid(kind, data)) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  Invalid("dados do c\xF3"
                          "digo de barras " +
                          std::string(kind)));
  }
  if (CheckPaper() != kOk) return kExecutionError;
  TapeDocument doc(config_);
  // The bar pattern is fixed whatever the data is. Only the second line carries the kind and the
  // data.
  doc.Centered("||| || ||| | || ||| || | ||| || |||");
  doc.Centered(std::string(kind) + " " + std::string(data));
  Print(doc, false);
  return Ok();
}

int Printer::SwitchDaylightSaving() {
  // Only right after a reduction: no document since it.
  if (memory_.open != OpenDocument::kNone) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, OpenDocumentName() + " aberto");
  }
  if (memory_.movement_date != 0) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted,
                  "hor\xE1rio de ver\xE3o s\xF3 muda logo ap\xF3s a redu\xE7\xE3o Z");
  }
  // Turning daylight saving on adds 3600 seconds to the clock adjustment and turning it off
  // subtracts 3600, so two switches cancel out.
  memory_.daylight_saving = !memory_.daylight_saving;
  memory_.clock_adjust_seconds += memory_.daylight_saving ? 3600 : -3600;
  return Ok();
}

}  // namespace zel::emu
