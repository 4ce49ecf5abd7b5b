/*
 * Keeps the host's records of documents in one SQLite table that both recording services write
 * into. RecordStore opens the file, creating it and the table in create mode and opening it
 * read-only otherwise. AddGravaCER and AddNonFiscalDoc each prepare the same ten-column insert
 * through Statement, bind texts and step it once; All reads every row back in id order. Texts
 * reach the table as UTF-8: Windows-1252 keys are converted, and UTF-16 fields pass through
 * Windows-1252 first. SQLite failures become std::runtime_error texts starting "host records:".
 */
#include "host/records.h"

#include <sqlite3.h>

#include <stdexcept>

#include "calls/json_codec.h"
#include "platform/platform.h"
#include "runtime/win1252.h"

namespace ecf {
namespace {

// Statement with bound texts; finalised on scope exit.
class Statement {
 public:
  // A failed prepare throws before the object exists, so the destructor only ever finalises a
  // prepared statement.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("host records: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int index, const std::string& utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may be gone before Step; the
    // explicit length keeps embedded zero bytes.
    sqlite3_bind_text(stmt_, index, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }
  // True for each row and false at the end, with any other code thrown; the inserts ignore the
  // result, since an insert ends in SQLITE_DONE.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("host records: ") + sqlite3_errmsg(db_));
  }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    // A NULL column reads as an empty text, so rows read back cannot tell NULL from "".
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A UTF-16 field is narrowed to Windows-1252 and then widened to UTF-8, so the table holds what
// the Windows-1252 form holds.
std::string Wide(const std::u16string& text) {
  return zel::Win1252ToUtf8(zel::Utf16ToWin1252(text));
}

// The first ten characters of the ISO text, the date alone: "2026-12-10T10:00:00" gives
// "2026-12-10".
std::string IsoDate(zel::TDateTime value) { return FormatIsoDateTime(value).substr(0, 10); }

// The numbered parameters ?1 to ?10 follow the column order, and both adders bind all ten.
constexpr const char* kInsert =
    "INSERT INTO documents (service, doc_type, doc_key, receipt_number, non_fiscal_ops,"
    " report_counter, slip_counter, extra, recorded_at, movement_date)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";

}  // namespace

std::string RecordStorePath(const std::string& home) {
  return zel::platform::JoinPath(home, "ecf-host.db");
}

RecordStore::RecordStore(const std::string& path, Mode mode, int busy_timeout_ms) {
  const std::string native = zel::platform::ToSystemPath(path);
  // Read-only mode does not create the file, so opening a store that does not exist fails and
  // throws.
  const int flags =
      mode == Mode::kCreate ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(native.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open may still leave a handle, which carries the message and must be closed; a null
    // handle means no handle could be allocated.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("host records: cannot open " + native + ": " + message);
  }
  // A store busy with another connection is waited on for up to busy_timeout_ms before a statement
  // fails.
  sqlite3_busy_timeout(db_, busy_timeout_ms);
  if (mode == Mode::kReadExisting) return;
  // IF NOT EXISTS lets every later open in create mode keep the rows already recorded.
  Exec(
      "CREATE TABLE IF NOT EXISTS documents (id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " service TEXT NOT NULL, doc_type TEXT, doc_key TEXT, receipt_number TEXT,"
      " non_fiscal_ops TEXT, report_counter TEXT, slip_counter TEXT, extra TEXT,"
      " recorded_at TEXT, movement_date TEXT)");
}

RecordStore::~RecordStore() { sqlite3_close(db_); }

void RecordStore::Exec(const std::string& sql) const {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    // SQLite allocates the message, so it is freed before the throw.
    sqlite3_free(error);
    throw std::runtime_error("host records: " + message);
  }
}

void RecordStore::AddGravaCER(const std::string& key1, const std::string& key2,
                              zel::TDateTime movement_date) {
  // The document type is fixed as "RG", key1 goes to doc_key, key2 to extra, and the four columns
  // between are blank texts.
  Statement insert(db_, kInsert);
  insert.Bind(1, "GravaCER");
  insert.Bind(2, "RG");
  insert.Bind(3, zel::Win1252ToUtf8(key1));
  for (int i = 4; i <= 7; ++i) insert.Bind(i, "");
  insert.Bind(8, zel::Win1252ToUtf8(key2));
  // recorded_at is the platform's clock at the time of writing; the movement date keeps only its
  // date.
  insert.Bind(9, FormatIsoDateTime(zel::platform::Current().Now()));
  insert.Bind(10, IsoDate(movement_date));
  // One step runs the insert, and any failure throws; the statement is finalised on scope exit
  // either way.
  insert.Step();
}

void RecordStore::AddNonFiscalDoc(const zel::NonFiscalDocRecord& record) {
  Statement insert(db_, kInsert);
  insert.Bind(1, "setDocNaoFiscaisECF");
  insert.Bind(2, Wide(record.doc_type));
  insert.Bind(3, Wide(record.doc_key));
  insert.Bind(4, Wide(record.receipt_number));
  insert.Bind(5, Wide(record.non_fiscal_operations));
  insert.Bind(6, Wide(record.report_counter));
  insert.Bind(7, Wide(record.slip_counter));
  insert.Bind(8, Wide(record.extra));
  insert.Bind(9, FormatIsoDateTime(record.recorded_at));
  insert.Bind(10, IsoDate(record.movement_date));
  insert.Step();
}

std::vector<DocumentRecord> RecordStore::All() const {
  // Ordering by the AUTOINCREMENT id returns rows in the order they were inserted.
  Statement select(db_,
                   "SELECT id, service, doc_type, doc_key, receipt_number, non_fiscal_ops,"
                   " report_counter, slip_counter, extra, recorded_at, movement_date"
                   " FROM documents ORDER BY id");
  std::vector<DocumentRecord> records;
  while (select.Step()) {
    DocumentRecord r;
    r.id = select.Int(0);
    r.service = select.Text(1);
    r.doc_type = select.Text(2);
    r.doc_key = select.Text(3);
    r.receipt_number = select.Text(4);
    r.non_fiscal_ops = select.Text(5);
    r.report_counter = select.Text(6);
    r.slip_counter = select.Text(7);
    r.extra = select.Text(8);
    r.recorded_at = select.Text(9);
    r.movement_date = select.Text(10);
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace ecf
