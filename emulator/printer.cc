/*
 * Computes the simulated printer's clock, paper level, status bytes and fiscal flags on demand
 * from the configuration and the stored memory, and keeps the bookkeeping that every command ends
 * with. Ok, Refuse, Nak and Fail each overwrite the last status in memory and the refusal reason,
 * which TakeRefusalReason hands out once. CheckNewDocument runs the checks for opening a document
 * in a fixed order, so the first failing check decides the status bytes. NextCoo advances the
 * document counter and starts the fiscal day. CancelReceiptTotals takes a receipt back out of the
 * day totals.
 */
#include "emulator/printer.h"

#include <algorithm>

#include "emulator/amounts.h"

namespace zel::emu {

Printer::Printer(EmulatorConfig config, PrinterMemory memory)
    : config_(std::move(config)), memory_(std::move(memory)) {
  // The tax-rate table is reprogrammed from the configuration only while the
  // fiscal day has no movement, as a real printer allows it only after a Z.
  bool differs = false;
  // One differing position, in rate or ISS flag, marks the whole table as differing. config_.rates
  // is indexed by the positions of memory_.rates.
  for (size_t i = 0; i < memory_.rates.size(); ++i) {
    differs |= memory_.rates[i].basis_points != config_.rates[i].basis_points ||
               memory_.rates[i].iss != config_.rates[i].iss;
  }
  if (differs && memory_.movement_date == 0 && memory_.open == OpenDocument::kNone) {
    memory_.rates = config_.rates;
  }
}

// Adds three offsets in seconds to the computer time: the configured offset, the injected skew and
// the adjustment kept in memory. For example, 3600 + 960 + 0 gives the computer time plus 4560
// seconds.
TDateTime Printer::Now() const {
  long long seconds = config_.clock_offset_seconds + memory_.faults.clock_skew_seconds +
                      memory_.clock_adjust_seconds;
  return IncSecond(computer_time_, seconds);
}

// Packs the date as y*10000 + m*100 + d, so comparing the integers with < follows calendar order,
// as ZPending and CheckNewDocument need.
int Printer::Today() const {
  int y, m, d;
  DecodeDate(Now(), y, m, d);
  return y * 10000 + m * 100 + d;
}

// Returns whichever of the configured and the fault-set level has the larger enum value, so a
// fault can raise the configured level but not lower it.
PaperLevel Printer::Paper() const {
  PaperLevel a = config_.paper;
  PaperLevel b = memory_.faults.paper;
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

// The paper and open-receipt bits are added from the current state, so they still show after Ok
// has cleared the stored status.
void Printer::Status(int* ack, int* st1, int* st2) const {
  int s1 = memory_.status.st1_errors;
  if (Paper() == PaperLevel::kEnd) s1 |= kSt1PaperOut;
  if (Paper() == PaperLevel::kNearEnd) s1 |= kSt1PaperLow;
  if (memory_.open == OpenDocument::kReceipt) s1 |= kSt1ReceiptOpen;
  *ack = memory_.status.ack;
  *st1 = s1;
  *st2 = memory_.status.st2;
}

// A movement_date of 0 means no movement yet. A Z is pending once the movement began before today.
bool Printer::ZPending() const {
  return memory_.movement_date != 0 && memory_.movement_date < Today();
}

// The day is closed when there has been no movement since the last Z and that Z is dated today or
// later by the printer clock.
bool Printer::DayClosed() const {
  return memory_.movement_date == 0 && memory_.last_z_date != 0 && memory_.last_z_date >= Today();
}

int Printer::FiscalFlags() const {
  int flags = 0;
  if (memory_.open == OpenDocument::kReceipt) {
    flags |= kFlagReceiptOpen;
    if (memory_.receipt.phase != ReceiptPhase::kSelling) flags |= kFlagClosingStarted;
  }
  if (memory_.daylight_saving) flags |= kFlagDaylightSaving;
  if (DayClosed()) flags |= kFlagDayClosed;
  if (ZPending()) flags |= kFlagZPending;
  // A linked voucher and a gerencial report share one flag.
  if (memory_.open == OpenDocument::kLinked || memory_.open == OpenDocument::kReport) {
    flags |= kFlagDocumentOpen;
  }
  return flags;
}

int Printer::ExtendedStatus() const {
  int status = FiscalFlags();
  if (Paper() == PaperLevel::kNearEnd) status |= 128;
  if (Paper() == PaperLevel::kEnd) status |= 256;
  if (memory_.drawer_open) status |= 512;
  return status;
}

// Resets the stored status to a default-constructed LastStatus and drops any old reason.
int Printer::Ok() {
  memory_.status = LastStatus{};
  refusal_reason_.clear();
  return kOk;
}

int Printer::Refuse(int code, int st1, int st2, std::string reason) {
  memory_.status = LastStatus{kAck, st1, st2};
  refusal_reason_ = std::move(reason);
  return code;
}

// The swap leaves the reason empty, so each reason can be taken only once.
std::string Printer::TakeRefusalReason() {
  std::string out;
  out.swap(refusal_reason_);
  return out;
}

int Printer::Query() { return Ok(); }

// Returns -2 and sets the ST1 parameter-count bit. `what`, when given, is added after a colon.
int Printer::InvalidArgument(std::string_view what) {
  std::string reason = "par\xE2metro inv\xE1lido";
  if (!what.empty()) reason += ": " + std::string(what);
  return Refuse(kInvalidParameter, kSt1ParamCount, 0, reason);
}

// A protocol-level refusal: ACK becomes kNak and both status bytes are zero.
int Printer::Nak() {
  memory_.status = LastStatus{kNak, 0, 0};
  refusal_reason_ = "falha simulada: comando rejeitado (NAK)";
  return kExecutionError;
}

// A code equal to kOk counts as success. Any other code is returned with the not-executed bit set.
int Printer::Fail(int code) {
  if (code == kOk) return Ok();
  return Refuse(code, 0, kSt2NotExecuted,
                "falha simulada: retorno " + std::to_string(code) + " sem executar");
}

int Printer::NotAvailable(std::string_view why) {
  return Refuse(kExecutionError, 0, kSt2NotExecuted,
                why.empty() ? std::string("comando n\xE3o dispon\xEDvel nesta impressora")
                            : std::string(why));
}

// Only paper end refuses. Near end still prints.
int Printer::CheckPaper() {
  if (Paper() == PaperLevel::kEnd) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, "impressora sem papel");
  }
  return kOk;
}

namespace {

// Turns yyyymmdd into dd/mm/yyyy by splitting on powers of ten.
std::string DayText(int yyyymmdd) {
  return Digits(yyyymmdd % 100, 2) + "/" + Digits(yyyymmdd / 100 % 100, 2) + "/" +
         Digits(yyyymmdd / 10000, 4);
}

}  // namespace

std::string Printer::OpenDocumentName() const {
  switch (memory_.open) {
    case OpenDocument::kReceipt:
      return "cupom fiscal";
    case OpenDocument::kLinked:
      return "comprovante vinculado";
    case OpenDocument::kReport:
      return "relat\xF3rio gerencial";
    case OpenDocument::kNone:
      break;
  }
  return "";
}

// Tests from the most general case to the most specific. For example, if kPaid is needed while the
// receipt is still totalling, with a total of 1000 and 600 paid, the reason reports 400 missing,
// formatted by Money.
std::string Printer::ReceiptPhaseReason(ReceiptPhase needed) const {
  if (memory_.open != OpenDocument::kReceipt) {
    if (memory_.open == OpenDocument::kNone) return "cupom fiscal n\xE3o aberto";
    return "cupom fiscal n\xE3o aberto (" + OpenDocumentName() + " aberto)";
  }
  const Receipt& r = memory_.receipt;
  if (r.phase == ReceiptPhase::kSelling) return "fechamento do cupom n\xE3o iniciado";
  if (needed == ReceiptPhase::kSelling) {
    return "cupom em fechamento: n\xE3o aceita mais itens nem cancelamento de item";
  }
  if (needed == ReceiptPhase::kPaid && r.phase == ReceiptPhase::kTotalling) {
    return "pagamento menor que o total do cupom (falta " + Money(r.Total() - r.Paid()) + ")";
  }
  if (needed == ReceiptPhase::kTotalling && r.phase == ReceiptPhase::kPaid) {
    return "pagamento do cupom j\xE1 completo";
  }
  return "comando fora de sequ\xEAncia no cupom fiscal";
}

std::string Printer::ClockReason() const {
  // Compares today with the later of the movement date and the last Z date, the same two dates
  // that CheckNewDocument tests.
  const int last = std::max(memory_.movement_date, memory_.last_z_date);
  return "rel\xF3gio da impressora (" + DayText(Today()) + ") anterior ao \xFAltimo movimento (" +
         DayText(last) + ")";
}

// Z checks run only when fiscal_day_document is true. A paper refusal returns kExecutionError
// without a second Refuse, because CheckPaper has already set the status.
int Printer::CheckNewDocument(bool fiscal_day_document) {
  if (memory_.open != OpenDocument::kNone) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, OpenDocumentName() + " j\xE1 aberto");
  }
  if (CheckPaper() != kOk) return kExecutionError;
  // A clock behind the fiscal memory's last day is a clock fault.
  if (Today() < memory_.movement_date || Today() < memory_.last_z_date) {
    return Refuse(kExecutionError, kSt1ClockError, kSt2NotExecuted, ClockReason());
  }
  if (config_.cnpj.empty() || config_.ie.empty()) {
    return Refuse(kExecutionError, 0, kSt2OwnerNotProgrammed,
                  "CNPJ ou IE do propriet\xE1rio n\xE3o programados");
  }
  if (fiscal_day_document && ZPending()) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted,
                  "redu\xE7\xE3o Z pendente do movimento de " + DayText(memory_.movement_date));
  }
  if (fiscal_day_document && DayClosed()) {
    return Refuse(
        kExecutionError, 0, kSt2NotExecuted,
        "redu\xE7\xE3o Z do dia j\xE1 emitida (movimento de " + DayText(memory_.last_z_date) + ")");
  }
  return kOk;
}

int Printer::NextCoo(bool opens_day) {
  Counters& c = memory_.counters;
  // After 999999 the counter wraps to 1.
  c.coo = c.coo >= 999999 ? 1 : c.coo + 1;
  // Only the first day-opening document records the movement date and the first COO. Later
  // documents leave both unchanged.
  if (opens_day && memory_.movement_date == 0) {
    memory_.movement_date = Today();
    memory_.day.first_coo = c.coo;
  }
  memory_.last_document_coo = c.coo;
  memory_.last_was_receipt = false;
  return c.coo;
}

void Printer::Print(const TapeDocument& doc, bool end_of_document) {
  // Text builds up in printout_ until TakePrintout empties it.
  printout_ += doc.Utf8(end_of_document);
}

std::string Printer::TakePrintout() {
  std::string out;
  out.swap(printout_);
  return out;
}

std::string Printer::TakeFiscalDetail() {
  std::string out;
  out.swap(fiscal_detail_);
  return out;
}

int Printer::FindForm(std::string_view name) const {
  std::string n = Trim(name);
  // A two-digit name is a 1-based index, so "01" gives 0. Out-of-range numbers fall back to the
  // search by name, which compares at most 16 characters.
  if (n.size() == 2 && n.find_first_not_of("0123456789") == std::string::npos) {
    int index = std::stoi(n) - 1;
    if (index >= 0 && index < static_cast<int>(memory_.forms.size())) return index;
  }
  for (size_t i = 0; i < memory_.forms.size(); ++i) {
    if (SameName(memory_.forms[i].name, n.substr(0, 16))) return static_cast<int>(i);
  }
  return -1;
}

bool Printer::IsIssPosition(int position) const {
  // Positions 16 and above are never ISS.
  return position < 16 && memory_.rates[position].iss;
}

// Moves each tax position's net amount from the day's tax totals into the ISS or ICMS
// cancellations. Payments then come off their forms, and any change goes back to the last form.
// For example, a total of 1000 paid with 600 and then 500 removes 1100 from the forms and restores
// 100 to the second form.
void Printer::CancelReceiptTotals(const Receipt& r) {
  DayTotals& day = memory_.day;
  for (int p = 0; p < kTaxPositions; ++p) {
    day.tax[p] -= r.net[p];
    (IsIssPosition(p) ? day.cancel_iss : day.cancel_icms) += r.net[p];
  }
  for (const Payment& pay : r.payments) day.forms[pay.form] -= pay.amount;
  int64_t change = r.Paid() - r.Total();
  if (change > 0 && !r.payments.empty()) day.forms[r.payments.back().form] += change;
}

}  // namespace zel::emu
