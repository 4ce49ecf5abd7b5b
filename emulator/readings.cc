// The fiscal readings: Leitura X, Redução Z and the printed fiscal-memory
// readings.
#include "emulator/amounts.h"
#include "emulator/printer.h"

namespace zel::emu {
namespace {

// Turns a yyyymmdd number into "dd/mm/yyyy" by splitting its digits, e.g. 20260315 becomes
// "15/03/2026".
std::string DateText(int yyyymmdd) {
  return Digits(yyyymmdd % 100, 2) + "/" + Digits(yyyymmdd / 100 % 100, 2) + "/" +
         Digits(yyyymmdd / 10000, 4);
}

// The counters and totals of a day, as the X and Z readings print them.
void PrintDay(TapeDocument& doc, const Counters& c, int64_t grand_total, const DayTotals& day,
              const TaxRates& rates, const PrinterMemory& m) {
  // ReadingX and ReductionZ both call this, so the two print the same sections in the same order:
  // counters, totals, partial totalizers, non-fiscal totals, then payment forms.
  doc.Centered("CONTADORES");
  // The literal is split right after "\xED" because a hex escape keeps taking hex digits, and the
  // following "c" would otherwise become part of it. The same split appears wherever an escape is
  // followed by a hex letter.
  doc.LeftRight(
      "Rein\xED"
      "cio de Opera\xE7\xE3o (CRO)",
      Digits(c.cro, 4));
  doc.LeftRight(
      "Redu\xE7\xF5"
      "es Z (CRZ)",
      Digits(c.crz, 4));
  doc.LeftRight("Ordem de Opera\xE7\xE3o (COO)", Digits(c.coo, 6));
  doc.LeftRight(
      "Opera\xE7\xF5"
      "es N\xE3o Fiscais (GNF)",
      Digits(c.gnf, 6));
  doc.LeftRight("Cupons Fiscais (CCF)", Digits(c.ccf, 6));
  doc.LeftRight("Relat\xF3rios Gerenciais (GRG)", Digits(c.grg, 6));
  doc.LeftRight(
      "Comprovantes de Cr\xE9"
      "dito (CDC)",
      Digits(c.cdc, 4));
  doc.LeftRight("Cupons Fiscais Cancelados (CFC)", Digits(c.cfc, 4));
  doc.Rule();
  doc.Centered("TOTALIZADORES");
  doc.LeftRight("Totalizador Geral (GT)", Money(grand_total));
  doc.LeftRight("Venda Bruta Di\xE1ria (VB)", Money(day.gross));
  doc.LeftRight("Cancelamentos ICMS", Money(day.cancel_icms));
  doc.LeftRight("Descontos ICMS", Money(day.discount_icms));
  doc.LeftRight("Acr\xE9scimos ICMS", Money(day.surcharge_icms));
  doc.LeftRight("Cancelamentos ISS", Money(day.cancel_iss));
  doc.LeftRight("Descontos ISS", Money(day.discount_iss));
  doc.LeftRight("Acr\xE9scimos ISS", Money(day.surcharge_iss));
  // Surcharges are not subtracted because day.gross already includes them. Example: gross 100,00
  // with 5,00 of surcharge, 10,00 cancelled and 2,00 discounted gives 88,00.
  int64_t net = day.gross - day.cancel_icms - day.cancel_iss - day.discount_icms - day.discount_iss;
  doc.LeftRight("Venda L\xEDquida", Money(net));
  doc.Rule();
  doc.Centered("TOTALIZADORES PARCIAIS");
  for (int p = 0; p < 16; ++p) {
    // Only programmed positions (nonzero basis points) are listed. Position 0 as ICMS at 1800
    // prints "T01 18,00%".
    if (rates[p].basis_points == 0) continue;
    doc.LeftRight(std::string(rates[p].iss ? "S" : "T") + Digits(p + 1, 2) + " " +
                      Digits(rates[p].basis_points / 100, 2) + "," +
                      Digits(rates[p].basis_points % 100, 2) + "%",
                  Money(day.tax[p]));
  }
  // The exempt, non-incidence and substitution totals are printed even when they are zero.
  doc.LeftRight("Isento (I1)", Money(day.tax[kExempt]));
  doc.LeftRight("N\xE3o incid\xEAncia (N1)", Money(day.tax[kNonIncidence]));
  doc.LeftRight("Substitui\xE7\xE3o tribut\xE1ria (F1)", Money(day.tax[kSubstitution]));
  doc.Rule();
  doc.Centered("N\xC3O FISCAIS");
  doc.LeftRight("Sangria (" + Digits(day.withdrawal_count, 4) + ")", Money(day.withdrawal));
  doc.LeftRight("Suprimento (" + Digits(day.supply_count, 4) + ")", Money(day.supply));
  for (int i = 0; i < kMaxTotalizers; ++i) {
    // Unnamed totalizers are skipped. Each named one is numbered by its index plus one, with the
    // day's count of its receipts.
    if (m.totalizers[i].empty()) continue;
    doc.LeftRight(
        Digits(i + 1, 2) + " " + m.totalizers[i] + " (" + Digits(day.nonfiscal_count[i], 4) + ")",
        Money(day.nonfiscal[i]));
  }
  doc.Rule();
  doc.Centered("MEIOS DE PAGAMENTO");
  // Forms are printed in programming order, and day.forms is indexed by that same order.
  for (size_t i = 0; i < m.forms.size(); ++i) doc.LeftRight(m.forms[i].name, Money(day.forms[i]));
}

// "ddmmyy", "dd/mm/yy" or "dd/mm/yyyy" as yyyymmdd; 0 when malformed.
int ParseDate(std::string_view text) {
  std::string digits;
  // Trim removes only surrounding blanks. Slashes are dropped wherever they occur, and any other
  // character, including an inner space, makes the date invalid.
  for (char c : Trim(text)) {
    if (c == '/') continue;
    if (c < '0' || c > '9') return 0;
    digits += c;
  }
  // Six digits are read as ddmmyy and eight as ddmmyyyy. For example, "150326" gives d 15, m 3, y
  // 26 + 2000, which is 20260315.
  if (digits.size() != 6 && digits.size() != 8) return 0;
  int d = std::stoi(digits.substr(0, 2));
  int m = std::stoi(digits.substr(2, 2));
  int y = std::stoi(digits.substr(4));
  if (digits.size() == 6) y += 2000;
  // An impossible date such as "310226" returns 0, which the callers treat as invalid.
  if (!IsValidDate(y, m, d)) return 0;
  return y * 10000 + m * 100 + d;
}

}  // namespace

int Printer::ReadingX(std::string* to_text) {
  // Refused while any document is open, so a reading never falls inside a receipt or a report.
  if (memory_.open != OpenDocument::kNone) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, OpenDocumentName() + " aberto");
  }
  // Paper is only checked when the reading will be printed; the text form works without paper.
  if (to_text == nullptr && CheckPaper() != kOk) return kExecutionError;
  TapeDocument doc(config_);
  // The text form keeps the current COO and has no header, so it leaves every counter unchanged.
  int coo = memory_.counters.coo;
  if (to_text == nullptr) {
    // The printed reading is a document of its own; it does not open the day.
    coo = NextCoo(false);
    Counters& c = memory_.counters;
    // GNF wraps from 999999 back to 1.
    c.gnf = c.gnf >= 999999 ? 1 : c.gnf + 1;
    doc.Header(Now(), "GNF:" + Digits(c.gnf, 6) + " COO:" + Digits(coo, 6));
  }
  doc.Title("LEITURA X");
  // movement_date is 0 when no fiscal day has started since the last reduction, and then the line
  // is left out.
  if (memory_.movement_date != 0) {
    doc.LeftRight("MOVIMENTO DO DIA:", DateText(memory_.movement_date));
  }
  // These are the live counters, already advanced above, so the printed reading shows its own COO
  // and GNF.
  PrintDay(doc, memory_.counters, memory_.grand_total, memory_.day, memory_.rates, memory_);
  doc.Trailer(Now(), coo);
  if (to_text != nullptr) {
    to_text->clear();
    // Any earlier content of to_text is replaced, and lines end with CR LF.
    for (const std::string& line : doc.lines()) *to_text += line + "\r\n";
  } else {
    Print(doc, true);
  }
  return Ok();
}

int Printer::ReductionZ() {
  // The checks run in a fixed order (open document, day already reduced, clock, paper, full
  // memory), and the first one that fails gives the refusal.
  if (memory_.open != OpenDocument::kNone) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, OpenDocumentName() + " aberto");
  }
  if (DayClosed()) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted,
                  "redu\xE7\xE3o Z do dia j\xE1 emitida (movimento de " +
                      DateText(memory_.last_z_date) + ")");
  }
  // A clock that is behind the open day or the last reduction sets the ST1 clock-error bit, and
  // nothing is recorded.
  if (Today() < memory_.movement_date || Today() < memory_.last_z_date) {
    return Refuse(kExecutionError, kSt1ClockError, kSt2NotExecuted, ClockReason());
  }
  if (CheckPaper() != kOk) return kExecutionError;
  // The fiscal memory holds at most 3650 reductions. A full memory refuses before any counter
  // changes.
  if (memory_.fiscal_memory.size() >= 3650) {
    return Refuse(kExecutionError, 0, kSt2MemoryFull | kSt2NotExecuted,
                  "mem\xF3ria fiscal lotada (3650 redu\xE7\xF5"
                  "es)");
  }
  // A reduction made with no movement since the last one takes today as its movement date.
  int movement = memory_.movement_date != 0 ? memory_.movement_date : Today();
  // COO and CRZ are advanced before the record is copied, so the ZRecord keeps the reduction's own
  // numbers. CRZ wraps from 9999 back to 1.
  int coo = NextCoo(false);
  Counters& c = memory_.counters;
  c.crz = c.crz >= 9999 ? 1 : c.crz + 1;
  ZRecord z;
  z.counters = c;
  z.grand_total = memory_.grand_total;
  z.totals = memory_.day;
  z.rates = memory_.rates;
  z.movement_date = movement;
  z.made_at = Now();
  // The record is stored before the tape is printed and before the day totals are reset, so it
  // keeps the day's totals.
  memory_.fiscal_memory.push_back(z);

  TapeDocument doc(config_);
  doc.Header(Now(), "COO:" + Digits(coo, 6));
  doc.Title("REDU\xC7\xC3O Z");
  doc.LeftRight("MOVIMENTO DO DIA:", DateText(movement));
  PrintDay(doc, c, memory_.grand_total, memory_.day, memory_.rates, memory_);
  doc.Trailer(Now(), coo);
  Print(doc, true);

  // Clearing movement_date is what CancelReceipt reads as a reduction made after the last receipt.
  memory_.day = DayTotals{};
  memory_.movement_date = 0;
  memory_.last_z_date = movement;
  return Ok();
}

int Printer::FiscalMemoryReading(bool by_date, std::string_view start, std::string_view end,
                                 std::string_view type, std::string* to_text) {
  int from = 0;
  int to = 0;
  // The range is parsed before the open-document check, so a malformed range returns -2 even while
  // a document is open.
  if (by_date) {
    from = ParseDate(start);
    to = ParseDate(end);
  } else {
    // Reduction numbers have four digits.
    auto a = ParseDecimal(start, 0);
    auto b = ParseDecimal(end, 0);
    // Numbers above 9999 or unparseable text become 0, which the range check below refuses.
    from = a && *a <= 9999 ? static_cast<int>(*a) : 0;
    to = b && *b <= 9999 ? static_cast<int>(*b) : 0;
  }
  // The "(início depois do fim)" suffix is added only when both ends parsed, meaning the order of
  // the two ends is the fault.
  if (from <= 0 || to < from) {
    return Refuse(kInvalidParameter, 0, kSt2ParamType,
                  std::string("par\xE2metro inv\xE1lido: ") +
                      (by_date ? "per\xEDodo de datas"
                               : "intervalo de redu\xE7\xF5"
                                 "es") +
                      (from > 0 && to > 0 ? " (in\xED"
                                            "cio depois do fim)"
                                          : ""));
  }
  if (memory_.open != OpenDocument::kNone) {
    return Refuse(kExecutionError, 0, kSt2NotExecuted, OpenDocumentName() + " aberto");
  }
  if (to_text == nullptr && CheckPaper() != kOk) return kExecutionError;
  // Only "C" or "c" after trimming selects the complete reading; blank or any other text selects
  // the simplified one.
  const bool complete = Trim(type) == "C" || Trim(type) == "c";
  TapeDocument doc(config_);
  // As in ReadingX, only the printed form takes a COO and a GNF.
  int coo = memory_.counters.coo;
  if (to_text == nullptr) {
    coo = NextCoo(false);
    Counters& c = memory_.counters;
    c.gnf = c.gnf >= 999999 ? 1 : c.gnf + 1;
    doc.Header(Now(), "GNF:" + Digits(c.gnf, 6) + " COO:" + Digits(coo, 6));
  }
  doc.Title(complete ? "LEITURA DA MEM\xD3RIA FISCAL COMPLETA"
                     : "LEITURA DA MEM\xD3RIA FISCAL SIMPLIFICADA");
  doc.Line(by_date ? "Per\xEDodo: " + DateText(from) + " a " + DateText(to)
                   : "CRZ: " + Digits(from, 4) + " a " + Digits(to, 4));
  doc.Rule();
  int64_t sum = 0;
  int count = 0;
  for (const ZRecord& z : memory_.fiscal_memory) {
    // Records are scanned in stored order. Because CRZ wraps at 9999, a range by number can match
    // records from more than one cycle.
    int key = by_date ? z.movement_date : z.counters.crz;
    if (key < from || key > to) continue;
    doc.LeftRight("CRZ:" + Digits(z.counters.crz, 4) + " " + DateText(z.movement_date) +
                      " COO:" + Digits(z.counters.coo, 6),
                  Money(z.totals.gross));
    if (complete) {
      doc.LeftRight("  GT", Money(z.grand_total));
      doc.LeftRight("  CANCELAMENTOS", Money(z.totals.cancel_icms + z.totals.cancel_iss));
      doc.LeftRight("  DESCONTOS", Money(z.totals.discount_icms + z.totals.discount_iss));
      for (int i = 0; i < 16; ++i) {
        // Only positions programmed in the record's own rates with a nonzero total are listed,
        // e.g. "01T1800".
        if (z.rates[i].basis_points == 0 || z.totals.tax[i] == 0) continue;
        doc.LeftRight("  " + Digits(i + 1, 2) + (z.rates[i].iss ? "S" : "T") +
                          Digits(z.rates[i].basis_points, 4),
                      Money(z.totals.tax[i]));
      }
    }
    sum += z.totals.gross;
    // The sum and count cover only matching records. An empty range still prints a count of 0 and
    // a total of zero.
    ++count;
  }
  doc.Rule();
  doc.LeftRight(
      "Redu\xE7\xF5"
      "es no per\xEDodo",
      std::to_string(count));
  doc.LeftRight("Venda bruta do per\xEDodo", Money(sum));
  doc.Trailer(Now(), coo);
  if (to_text != nullptr) {
    to_text->clear();
    for (const std::string& line : doc.lines()) *to_text += line + "\r\n";
  } else {
    Print(doc, true);
  }
  return Ok();
}

// Both ends are inclusive. The pointers point into fiscal_memory, so a later reduction that grows
// the vector can invalidate them.
std::vector<const ZRecord*> Printer::ReductionsBetween(int from, int to) const {
  std::vector<const ZRecord*> found;
  for (const ZRecord& z : memory_.fiscal_memory) {
    if (z.movement_date >= from && z.movement_date <= to) found.push_back(&z);
  }
  return found;
}

// Public entry to the file-local parser, so callers outside this file parse dates the same way.
int Printer::ParseReadingDate(std::string_view text) { return ParseDate(text); }

}  // namespace zel::emu
