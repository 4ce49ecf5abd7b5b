// The fiscal receipt: opening, items, item cancellation, the closing with a
// subtotal discount or surcharge, payments, the footer and the cancellation
// of the open or the last receipt.
#include <algorithm>

#include "emulator/amounts.h"
#include "emulator/printer.h"

namespace zel::emu {
namespace {

// Tax position of an item's tax code, -1 when the code is malformed.
int TaxPosition(std::string_view code) {
  // "II", "NN" and "FF" match in any case. Only exactly two digits from 01 to 16 map to positions
  // 0–15, e.g. "05" gives 4; "5", "00" and "17" give -1.
  std::string c = Upper(Trim(code));
  if (c == "II") return kExempt;
  if (c == "NN") return kNonIncidence;
  if (c == "FF") return kSubstitution;
  if (c.size() == 2 && c.find_first_not_of("0123456789") == std::string::npos) {
    int n = std::stoi(c);
    if (n >= 1 && n <= 16) return n - 1;
  }
  return -1;
}

// Takes a position from TaxPosition. A numbered one reads its rate: position 2 as ICMS at 1200
// gives "T03 12,00%".
std::string TaxLabel(const TaxRates& rates, int position) {
  if (position == kExempt) return "I1";
  if (position == kNonIncidence) return "N1";
  if (position == kSubstitution) return "F1";
  const TaxRate& r = rates[position];
  return std::string(r.iss ? "S" : "T") + Digits(position + 1, 2) + " " +
         Digits(r.basis_points / 100, 2) + "," + Digits(r.basis_points % 100, 2) + "%";
}

}  // namespace

int Printer::OpenReceipt(std::string_view cpf, std::string_view name, std::string_view address) {
  // Limits are checked on the untrimmed text before any state changes. The first oversized field,
  // in the order CPF, name, address, is the one named.
  if (cpf.size() > 29 || name.size() > 30 || address.size() > 80) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  std::string("par\xE2metro inv\xE1lido: ") +
                      (cpf.size() > 29    ? "CPF/CNPJ com mais de 29 caracteres"
                       : name.size() > 30 ? "nome com mais de 30 caracteres"
                                          : "endere\xE7o com mais de 80 caracteres"));
  }
  // CheckNewDocument(true) gates the opening, and NextCoo(true) may start the fiscal day with this
  // receipt.
  if (int gate = CheckNewDocument(true); gate != kOk) return gate;
  int coo = NextCoo(true);
  Counters& c = memory_.counters;
  // CCF wraps from 999999 back to 1 and is counted only when a receipt opens.
  c.ccf = c.ccf >= 999999 ? 1 : c.ccf + 1;
  Receipt r;
  r.phase = ReceiptPhase::kSelling;
  r.coo = coo;
  r.ccf = c.ccf;
  r.opened_at = Now();
  r.cpf = Trim(cpf);
  r.name = Trim(name);
  r.address = Trim(address);
  memory_.receipt = r;
  // The open-document state is set before the header prints. Print gets false because items and
  // the closing still follow on the same document.
  memory_.open = OpenDocument::kReceipt;

  TapeDocument doc(config_);
  doc.Header(Now(), "CCF:" + Digits(r.ccf, 6) + " COO:" + Digits(coo, 6));
  if (!r.cpf.empty()) doc.Line("CPF/CNPJ consumidor: " + r.cpf);
  if (!r.name.empty()) doc.Line("NOME: " + r.name);
  if (!r.address.empty()) doc.Line("END: " + r.address);
  doc.Title("CUPOM FISCAL");
  doc.Line(
      "ITEM C\xD3"
      "DIGO DESCRI\xC7\xC3O");
  doc.LeftRight("QTD.UN.VL UNIT(R$) ST", "VL ITEM(R$)");
  doc.Rule();
  Print(doc, false);
  return Ok();
}

int Printer::ExtendDescription(std::string_view description) {
  // The text is kept for the next SellItem and replaces any text kept earlier. It is accepted
  // whether or not a receipt is open.
  if (description.size() > 200) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  "par\xE2metro inv\xE1lido: descri\xE7\xE3o com mais de 200 caracteres");
  }
  memory_.pending_description = Trim(description);
  return Ok();
}

int Printer::SetOneLineItems(int on) {
  if (on != 0 && on != 1) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  "par\xE2metro inv\xE1lido: venda em uma linha (0 ou 1)");
  }
  // The setting stays in memory across receipts until it is changed again.
  memory_.one_line_items = on == 1;
  return Ok();
}

int Printer::SellItem(std::string_view code, std::string_view description, std::string_view tax,
                      std::string_view price, std::string_view quantity, std::string_view surcharge,
                      std::string_view discount, std::string_view department,
                      std::string_view unit) {
  Receipt& r = memory_.receipt;
  // The phase is checked first, so a closed receipt reports its phase even when the arguments are
  // also bad.
  if (memory_.open != OpenDocument::kReceipt || r.phase != ReceiptPhase::kSelling) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, ReceiptPhaseReason(ReceiptPhase::kSelling));
  }
  const std::string invalid = "par\xE2metro inv\xE1lido: ";
  // Blank required fields are checked in the order code, description, price, quantity, tax. The
  // refusal sets the ST1 count bit, not ST2.
  if (IsBlank(code) || IsBlank(description) || IsBlank(price) || IsBlank(quantity) ||
      IsBlank(tax)) {
    const char* missing = IsBlank(code)          ? "c\xF3"
                                                   "digo do item"
                          : IsBlank(description) ? "descri\xE7\xE3o"
                          : IsBlank(price)       ? "pre\xE7o unit\xE1rio"
                          : IsBlank(quantity)    ? "quantidade"
                                                 : "al\xEDquota";
    return Refuse(kInvalidParameter, kSt1ParamCount, 0, invalid + missing + " em branco");
  }
  // These lengths apply to the untrimmed arguments. The unit may be blank.
  if (code.size() > 14 || description.size() > 29 || unit.size() > 2) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  invalid + (code.size() > 14          ? "c\xF3"
                                                         "digo com mais de 14 caracteres"
                             : description.size() > 29 ? "descri\xE7\xE3o com mais de 29 caracteres"
                                                       : "unidade com mais de 2 caracteres"));
  }
  int position = TaxPosition(tax);
  if (position < 0) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, invalid + "al\xEDquota " + Trim(tax));
  }
  // Only the numbered positions below 16 need a programmed rate.
  if (position < 16 && memory_.rates[position].basis_points == 0) {
    return Refuse(kRateNotProgrammed, 0, kSt2RateNotProgrammed,
                  "al\xEDquota " + Digits(position + 1, 2) + " n\xE3o programada");
  }
  // The price is read in cents and the quantity in thousandths. A blank surcharge or discount
  // counts as 0.
  auto p = ParseDecimal(price, 2);
  auto q = ParseDecimal(quantity, 3);
  auto s = IsBlank(surcharge) ? std::optional<int64_t>(0) : ParseCentsField(surcharge);
  auto d = IsBlank(discount) ? std::optional<int64_t>(0) : ParseCentsField(discount);
  std::string dept = Trim(department);
  // The department may be blank, or else exactly two digits other than "00".
  bool dept_ok =
      dept.empty() || (dept.size() == 2 &&
                       dept.find_first_not_of("0123456789") == std::string::npos && dept != "00");
  // Field limits of the printer: price 9 digits, quantity 7, item discount
  // and surcharge 8.
  if (!p || *p <= 0 || *p > 999999999) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, invalid + "pre\xE7o unit\xE1rio");
  }
  if (!q || *q <= 0 || *q > 9999999) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, invalid + "quantidade");
  }
  if (!s || *s > 99999999) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, invalid + "acr\xE9scimo do item");
  }
  if (!d || *d > 99999999) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, invalid + "desconto do item");
  }
  if (!dept_ok) return Refuse(kInvalidParameter, 0, kSt2ParamType, invalid + "departamento");
  // Cents times thousandths, divided by 1000. Price 1,99 (199) times quantity 1,5 (1500) gives
  // 298500 / 1000 = 298 cents, truncating the half cent.
  int64_t gross = *p * *q / 1000;  // truncated to the cent
  // A tiny product truncates to zero, e.g. 0,01 times 0,001, and is refused.
  if (gross <= 0) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, invalid + "valor do item zerado");
  }
  // The discount must be strictly below gross plus surcharge.
  if (*d >= gross + *s) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  invalid + "desconto (" + Money(*d) + ") n\xE3o menor que o valor do item (" +
                      Money(gross + *s) + ")");
  }
  // Cancelled items stay in the list, so they count toward the 999.
  if (r.items.size() >= 999) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, "cupom com 999 itens: limite atingido");
  }
  // Paper is checked after every validation, so a refusal at any point leaves the receipt and the
  // totals unchanged.
  if (CheckPaper() != kOk) return kExecutionError;

  Item item;
  // Numbers follow list order from 1. Cancelling never removes an entry, so the numbers stay
  // stable.
  item.number = static_cast<int>(r.items.size()) + 1;
  item.code = Trim(code);
  // Pending text from ExtendDescription replaces the given description and can exceed its
  // 29-character limit. It is cleared once it is used.
  item.description =
      memory_.pending_description.empty() ? Trim(description) : memory_.pending_description;
  memory_.pending_description.clear();
  item.tax = Upper(Trim(tax));
  item.unit = Trim(unit);
  item.price = *p;
  item.quantity = *q;
  item.gross = gross;
  item.surcharge = *s;
  item.discount = *d;
  r.items.push_back(item);
  // The receipt and the day's tax totals take the item's net. day.gross and the grand total take
  // gross plus surcharge, while the discount goes to its own total, so PrintDay subtracts it once.
  r.net[position] += item.Net();
  DayTotals& day = memory_.day;
  day.tax[position] += item.Net();
  day.gross += gross + item.surcharge;
  memory_.grand_total += gross + item.surcharge;
  bool iss = IsIssPosition(position);
  (iss ? day.discount_iss : day.discount_icms) += item.discount;
  (iss ? day.surcharge_iss : day.surcharge_icms) += item.surcharge;

  TapeDocument doc(config_);
  std::string detail = Quantity(item.quantity) + " " + item.unit + " X " + Money(item.price) + " " +
                       TaxLabel(memory_.rates, position);
  // One-line mode drops the quantity, price and tax line and puts the value beside the
  // description.
  if (memory_.one_line_items) {
    doc.LeftRight(Digits(item.number, 3) + " " + item.code + " " + item.description, Money(gross));
  } else {
    doc.Line(Digits(item.number, 3) + " " + item.code + " " + item.description);
    doc.LeftRight("    " + detail, Money(gross));
  }
  if (item.discount > 0) doc.LeftRight("    desconto sobre item", "-" + Money(item.discount));
  if (item.surcharge > 0) {
    doc.LeftRight("    acr\xE9scimo sobre item", "+" + Money(item.surcharge));
  }
  Print(doc, false);
  return Ok();
}

namespace {

Item* FindItem(Receipt& r, int number) {
  for (Item& item : r.items) {
    if (item.number == number) return &item;
  }
  return nullptr;
}

}  // namespace

int Printer::CancelItem(std::string_view number) {
  std::string n = Trim(number);
  // Up to four digits are accepted, but at most 999 items exist, so larger numbers end as "not
  // found".
  if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string::npos) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  "par\xE2metro inv\xE1lido: n\xFAmero do item (at\xE9 4 d\xEDgitos)");
  }
  Receipt& r = memory_.receipt;
  if (memory_.open != OpenDocument::kReceipt || r.phase != ReceiptPhase::kSelling) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, ReceiptPhaseReason(ReceiptPhase::kSelling));
  }
  Item* item = FindItem(r, std::stoi(n));
  if (item == nullptr) {
    return Refuse(kExecutionError, 0, kSt2CancelNotAllowed,
                  "item " + std::to_string(std::stoi(n)) + " n\xE3o encontrado no cupom");
  }
  if (item->cancelled) {
    return Refuse(kExecutionError, 0, kSt2CancelNotAllowed,
                  "item " + std::to_string(item->number) + " j\xE1 cancelado");
  }
  if (CheckPaper() != kOk) return kExecutionError;
  // The tax was stored trimmed and upper-cased at sale, so this gives back the position used then.
  int position = TaxPosition(item->tax);
  item->cancelled = true;
  // Gross and the grand total are not reduced. Example: an item of 10,00 with a 1,00 discount adds
  // 9,00 to the cancellations, and PrintDay's net is 10 − 9 − 1 = 0.
  r.net[position] -= item->Net();
  memory_.day.tax[position] -= item->Net();
  (IsIssPosition(position) ? memory_.day.cancel_iss : memory_.day.cancel_icms) += item->Net();

  TapeDocument doc(config_);
  doc.LeftRight("cancelado item " + Digits(item->number, 3) + " " + item->code,
                "-" + Money(item->Net()));
  Print(doc, false);
  return Ok();
}

int Printer::CancelLastItem() {
  Receipt& r = memory_.receipt;
  if (memory_.open != OpenDocument::kReceipt || r.phase != ReceiptPhase::kSelling) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, ReceiptPhaseReason(ReceiptPhase::kSelling));
  }
  // Only the last entry is examined. Delegating to CancelItem applies the same validation, paper
  // check and tape line.
  if (r.items.empty()) {
    return Refuse(kExecutionError, 0, kSt2CancelNotAllowed, "nenhum item vendido no cupom");
  }
  if (r.items.back().cancelled) {
    return Refuse(kExecutionError, 0, kSt2CancelNotAllowed,
                  "\xFAltimo item (" + std::to_string(r.items.back().number) + ") j\xE1 cancelado");
  }
  return CancelItem(std::to_string(r.items.back().number));
}

int Printer::StartClosing(std::string_view kind, std::string_view mode, std::string_view value) {
  Receipt& r = memory_.receipt;
  if (memory_.open != OpenDocument::kReceipt || r.phase != ReceiptPhase::kSelling) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, ReceiptPhaseReason(ReceiptPhase::kSelling));
  }
  // A receipt whose items are all cancelled has no positive subtotal and cannot close.
  if (r.Subtotal() <= 0) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, "cupom sem itens: subtotal zero");
  }
  std::string k = Upper(Trim(kind));
  std::string m = Trim(mode);
  // A blank mode means "$". A blank value means no adjustment, and the call only moves the receipt
  // to payment.
  if (m.empty()) m = "$";
  auto v = IsBlank(value) ? std::optional<int64_t>(0) : ParseDecimal(value, 2);
  const std::string invalid = "par\xE2metro inv\xE1lido: ";
  if (k != "D" && k != "A") {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  invalid + "desconto ou acr\xE9scimo (D ou A)");
  }
  if (m != "$" && m != "%") {
    return Refuse(kInvalidParameter, 0, kSt2ParamType, invalid + "tipo do valor ($ ou %)");
  }
  // A percentage is read in hundredths, so "10,00" gives 1000; at most 10000, which is 100%.
  if (!v || *v > kMaxAmount || (m == "%" && *v > 10000)) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  invalid + "valor do " + (k == "D" ? "desconto" : "acr\xE9scimo"));
  }
  int64_t subtotal = r.Subtotal();
  // Example: a subtotal of 15000 cents at 10% (1000) gives MulDiv(15000, 1000, 10000) = 1500.
  int64_t amount = m == "$" ? *v : MulDiv(subtotal, *v, 10000);
  // A discount must stay below the subtotal. A surcharge is bounded only by kMaxAmount.
  if (k == "D" && amount >= subtotal) {
    return Refuse(
        kInvalidParameter, 0, kSt2ParamType,
        "desconto (" + Money(amount) + ") n\xE3o menor que o subtotal (" + Money(subtotal) + ")");
  }
  if (CheckPaper() != kOk) return kExecutionError;

  // The adjustment is shared out over the tax positions in proportion to
  // their part of the subtotal; the rounding rest goes to the largest.
  if (amount > 0) {
    std::array<int64_t, kTaxPositions> share{};
    int64_t given = 0;
    // largest starts at 0, and ties keep the lower position.
    int largest = 0;
    for (int p = 0; p < kTaxPositions; ++p) {
      if (r.net[p] <= 0) continue;
      share[p] = MulDiv(amount, r.net[p], subtotal);
      given += share[p];
      if (r.net[p] > r.net[largest]) largest = p;
    }
    // Whatever MulDiv's rounding leaves of amount goes to the largest position, so the shares
    // always add up to amount exactly.
    share[largest] += amount - given;
    DayTotals& day = memory_.day;
    for (int p = 0; p < kTaxPositions; ++p) {
      int64_t signed_share = k == "D" ? -share[p] : share[p];
      r.net[p] += signed_share;
      day.tax[p] += signed_share;
      bool iss = IsIssPosition(p);
      if (k == "D") {
        (iss ? day.discount_iss : day.discount_icms) += share[p];
      } else {
        (iss ? day.surcharge_iss : day.surcharge_icms) += share[p];
      }
    }
    // Only a surcharge raises gross and the grand total. A discount goes only to the discount
    // totals.
    if (k == "A") {
      day.gross += amount;
      memory_.grand_total += amount;
    }
    // The kind and the amount stay on the receipt for the E14 record.
    r.adjust_kind = k[0];
    r.adjust = amount;
  }
  // The phase advances even with no adjustment. From here on, items can no longer be sold or
  // cancelled, since those need kSelling.
  r.phase = ReceiptPhase::kTotalling;

  TapeDocument doc(config_);
  doc.LeftRight("SUBTOTAL R$", Money(subtotal));
  if (amount > 0 && k == "D") doc.LeftRight("DESCONTO R$", "-" + Money(amount));
  if (amount > 0 && k == "A") doc.LeftRight("ACR\xC9SCIMO R$", "+" + Money(amount));
  doc.LeftRight("TOTAL R$", Money(r.Total()));
  Print(doc, false);
  return Ok();
}

int Printer::Pay(std::string_view form, std::string_view amount) {
  Receipt& r = memory_.receipt;
  if (memory_.open != OpenDocument::kReceipt || r.phase != ReceiptPhase::kTotalling) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted,
                  ReceiptPhaseReason(ReceiptPhase::kTotalling));
  }
  if (IsBlank(form) || IsBlank(amount)) {
    // A blank form or amount sets the ST1 count bit, with the form reported first.
    return Refuse(kInvalidParameter, kSt1ParamCount, 0,
                  std::string("par\xE2metro inv\xE1lido: ") +
                      (IsBlank(form) ? "forma de pagamento" : "valor do pagamento") + " em branco");
  }
  int index = FindForm(form);
  if (index < 0) {
    return Refuse(kFormNotProgrammed, 0, kSt2NotExecuted,
                  "forma de pagamento n\xE3o programada: " + Trim(form));
  }
  auto v = ParseDecimal(amount, 2);
  if (!v || *v <= 0 || *v > kMaxAmount) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  "par\xE2metro inv\xE1lido: valor do pagamento");
  }
  if (CheckPaper() != kOk) return kExecutionError;

  // linked_used starts at 0. CancelReceipt sums it to show the linked slips being reversed.
  r.payments.push_back(Payment{index, *v, 0});
  memory_.day.forms[index] += *v;
  TapeDocument doc(config_);
  doc.LeftRight(memory_.forms[index].name, Money(*v));
  // The payment that reaches the total is the only one that can give change, and the change is
  // always smaller than it. Example: total 45,00, card 20,00 then cash 50,00 gives change 25,00,
  // taken off cash.
  if (r.Paid() >= r.Total()) {
    int64_t change = r.Paid() - r.Total();
    // The change leaves the drawer in the form that overpaid.
    memory_.day.forms[index] -= change;
    r.phase = ReceiptPhase::kPaid;
    if (change > 0) doc.LeftRight("TROCO R$", Money(change));
  }
  Print(doc, false);
  return Ok();
}

int Printer::FinishClosing(std::string_view footer) {
  Receipt& r = memory_.receipt;
  if (memory_.open != OpenDocument::kReceipt || r.phase != ReceiptPhase::kPaid) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, ReceiptPhaseReason(ReceiptPhase::kPaid));
  }
  if (footer.size() > 4096) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  "par\xE2metro inv\xE1lido: mensagem com mais de 4096 caracteres");
  }
  if (CheckPaper() != kOk) return kExecutionError;
  TapeDocument doc(config_);
  // A blank footer prints no rule and no text, only the trailer.
  if (!IsBlank(footer)) {
    doc.Rule();
    doc.Text(footer);
  }
  doc.Trailer(Now(), r.coo);
  Print(doc, true);
  // The detail is kept before the receipt is reset. The copy in last_receipt, with
  // last_was_receipt set, is what lets CancelReceipt cancel it later.
  KeepFiscalDetail(r);
  memory_.last_receipt = r;
  memory_.receipt = Receipt{};
  memory_.open = OpenDocument::kNone;
  memory_.last_was_receipt = true;
  memory_.last_document_coo = r.coo;
  return Ok();
}

int Printer::CancelReceipt() {
  // An open receipt can be cancelled in any phase. No paper check and no new COO are made, and the
  // trailer uses the receipt's own COO.
  if (memory_.open == OpenDocument::kReceipt) {
    Receipt& r = memory_.receipt;
    CancelReceiptTotals(r);
    memory_.counters.cfc++;
    TapeDocument doc(config_);
    doc.Rule();
    doc.Centered("CUPOM FISCAL CANCELADO");
    doc.LeftRight("TOTAL CANCELADO R$", Money(r.Total()));
    doc.Trailer(Now(), r.coo);
    Print(doc, true);
    // cancelled is set before KeepFiscalDetail so that its E14 is marked "S".
    r.cancelled = true;
    KeepFiscalDetail(r);
    memory_.last_receipt = r;
    memory_.receipt = Receipt{};
    memory_.open = OpenDocument::kNone;
    memory_.last_was_receipt = false;
    return Ok();
  }
  // The last receipt can be cancelled while it is the last document printed
  // (its own linked slips aside) and its fiscal day is still open.
  Receipt& last = memory_.last_receipt;
  if (memory_.open != OpenDocument::kNone || !memory_.last_was_receipt || last.cancelled ||
      last.ccf == 0 || memory_.movement_date == 0 || ZPending()) {
    // When several conditions fail, the first in this order is the one reported.
    std::string why = memory_.open != OpenDocument::kNone ? OpenDocumentName() + " aberto"
                      : last.ccf == 0                     ? "nenhum cupom fiscal emitido"
                      : last.cancelled                    ? "\xFAltimo cupom fiscal j\xE1 cancelado"
                      : !memory_.last_was_receipt
                          ? "outro documento emitido depois do \xFAltimo cupom fiscal"
                      : memory_.movement_date == 0
                          ? "redu\xE7\xE3o Z emitida depois do \xFAltimo cupom fiscal"
                          : "redu\xE7\xE3o Z pendente do movimento do \xFAltimo cupom fiscal";
    return Refuse(kExecutionError, 0, kSt2CancelNotAllowed,
                  "cancelamento n\xE3o permitido: " + why);
  }
  if (CheckPaper() != kOk) return kExecutionError;
  int cancelled_coo = last.coo;
  // Cancelling the last receipt is a document of its own with a new COO. CCF does not advance, and
  // the cancelled receipt's CCF is printed.
  int coo = NextCoo(true);
  CancelReceiptTotals(last);
  last.cancelled = true;
  memory_.counters.cfc++;
  TapeDocument doc(config_);
  doc.Header(Now(), "CCF:" + Digits(last.ccf, 6) + " COO:" + Digits(coo, 6));
  doc.Title("CUPOM FISCAL CANCELADO");
  doc.LeftRight("COO do cupom cancelado:", Digits(cancelled_coo, 6));
  doc.LeftRight("TOTAL CANCELADO R$", Money(last.Total()));
  // Card slips already printed for the receipt are reversed with it.
  int64_t linked = 0;
  for (const Payment& pay : last.payments) linked += pay.linked_used;
  if (linked > 0) doc.LeftRight("ESTORNO COMPROVANTES VINCULADOS R$", Money(linked));
  doc.Trailer(Now(), coo);
  Print(doc, true);
  // Only the C14 record is added here; the receipt's E14 was already kept when it closed.
  fiscal_detail_ += "C14" + Digits(last.ccf, 6) + "\r\n";
  return Ok();
}

namespace {

// Truncates or pads with spaces to exactly `width` bytes.
std::string FieldX(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}
// Negative values are written as zeros.
std::string FieldN(int64_t value, int width) { return Digits(value < 0 ? 0 : value, width); }
// Keeps only the digits, so "123.456.789-09" becomes "12345678909".
std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

}  // namespace

// The fields follow the ECF's identification (serial, additional MF, model,
// user number), which the file adds; see emulator/README.md for the widths.
void Printer::KeepFiscalDetail(const Receipt& r) {
  int y, m, d;
  // The date is the receipt's opening time, not its closing time.
  DecodeDate(r.opened_at, y, m, d);
  const std::string date = Digits(y, 4) + Digits(m, 2) + Digits(d, 2);
  const int64_t discount = r.adjust_kind == 'D' ? r.adjust : 0;
  const int64_t surcharge = r.adjust_kind == 'A' ? r.adjust : 0;
  std::string buyer = DigitsOf(r.cpf);
  fiscal_detail_ += "E14" + FieldN(r.ccf, 6) + FieldN(r.coo, 6) + date + FieldN(r.Subtotal(), 14) +
                    FieldN(discount, 13) + "V" + FieldN(surcharge, 13) + "V" +
                    FieldN(r.Total(), 14) + (r.cancelled ? "S" : "N") + FieldN(0, 13) +
                    (discount > 0    ? "D"
                     : surcharge > 0 ? "A"
                                     : " ") +
                    FieldX(r.name, 40) +
                    FieldN(buyer.size() <= 14 && !buyer.empty() ? std::stoll(buyer) : 0, 14) +
                    "\r\n";
  for (const Item& item : r.items) {
    std::string totalizer;
    if (item.tax == "II" || item.tax == "NN" || item.tax == "FF") {
      totalizer = std::string(1, item.tax[0] == 'I' ? 'I' : item.tax[0] == 'N' ? 'N' : 'F') + "1";
    } else {
      // "05" gives 5 and a label like "05T1200". Out-of-range values fall back to rate 0.
      int position = std::atoi(item.tax.c_str());
      const TaxRate& rate = memory_.rates[position >= 1 && position <= 16 ? position - 1 : 0];
      totalizer = Digits(position, 2) + (rate.iss ? "S" : "T") + Digits(rate.basis_points, 4);
    }
    fiscal_detail_ +=
        "E15" + FieldN(r.coo, 6) + FieldN(r.ccf, 6) + FieldN(item.number, 3) +
        FieldX(item.code, 14) + FieldX(item.description, 100) + FieldN(item.quantity, 7) +
        FieldX(item.unit, 3) + FieldN(item.price, 8) + FieldN(item.discount, 8) +
        FieldN(item.surcharge, 8) + FieldN(item.Net(), 14) + FieldX(totalizer, 7) +
        (item.cancelled ? "S" : "N") + FieldN(item.cancelled ? item.quantity : 0, 7) +
        FieldN(item.cancelled ? item.Net() : 0, 13) + FieldN(0, 13) + "T" + "3" + "2" + "\r\n";
  }
  for (const Payment& pay : r.payments) {
    // A payment whose form index is out of range writes blanks for the name.
    const std::string form = pay.form >= 0 && pay.form < static_cast<int>(memory_.forms.size())
                                 ? memory_.forms[pay.form].name
                                 : std::string();
    fiscal_detail_ += "E21" + FieldN(r.coo, 6) + FieldN(r.ccf, 6) + FieldN(0, 6) +
                      FieldX(form, 15) + FieldN(pay.amount, 13) + "N" + FieldN(0, 13) + "\r\n";
  }
}

// A non-fiscal receipt is never discounted, surcharged or cancelled on this
// printer: one totalizer, its amount, its payment.
void Printer::KeepNonFiscalDetail(int coo, int gnf, std::string_view totalizer, int64_t amount,
                                  int form) {
  int y, m, d;
  // The date is taken from Now(), when the detail is kept.
  DecodeDate(Now(), y, m, d);
  const std::string date = Digits(y, 4) + Digits(m, 2) + Digits(d, 2);
  fiscal_detail_ += "E19" + FieldN(coo, 6) + FieldN(gnf, 6) + date + FieldN(amount, 14) +
                    FieldN(0, 13) + "V" + FieldN(0, 13) + "V" + FieldN(amount, 14) + "N" +
                    FieldN(0, 13) + " " + FieldX("", 40) + FieldN(0, 14) + "\r\n";
  fiscal_detail_ += "E20" + FieldN(coo, 6) + FieldN(gnf, 6) + FieldN(1, 3) + FieldX(totalizer, 15) +
                    FieldN(amount, 13) + FieldN(0, 13) + FieldN(0, 13) + FieldN(amount, 13) + "N" +
                    FieldN(0, 13) + "\r\n";
  // A withdrawal passes form -1, so no E21 record is written.
  if (form >= 0 && form < static_cast<int>(memory_.forms.size())) {
    fiscal_detail_ += "E21" + FieldN(coo, 6) + FieldN(0, 6) + FieldN(gnf, 6) +
                      FieldX(memory_.forms[form].name, 15) + FieldN(amount, 13) + "N" +
                      FieldN(0, 13) + "\r\n";
  }
}

}  // namespace zel::emu
