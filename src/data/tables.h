// The global tables of a run and the operations that fill and free them.
//
// The tables are empty at start and filled once by their readers: servers
// (with addresses and date entries) by the DAT reader, the default boxes by
// the CrossPoint step, the log, occasions, macros, signatures; the text lists
// collect the report, the calendar and the mail under composition. They are
// owned here and freed by the teardown (`freeAllTables`).
//
// Insertion: servers, addresses and date entries take all four modes of
// InsertMode (see data/insertion.h for the order a sorted insert gives; among
// equal records the newest comes first). Macros, log entries and text lines
// go to the front with AtFront and to the end with any other mode.
// Each insert function returns the stored record, whose address stays valid
// until it is erased or its table freed.
//
// Memory: inserting can only fail with std::bad_alloc, and then leaves the
// table as it was. Readers wrap their inserts in `withMemoryGuard` with their
// own message; `appendLineOrStop` does so itself. Both end the run with exit
// code 6.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <string_view>

#include "data/records.h"
#include "support/console.h"

namespace jubilot {

extern ServerTable servers;
extern std::optional<ServerRecord> defaultBox;      // not part of `servers`
extern std::optional<ServerRecord> defaultFidoBox;  // not part of `servers`
extern LogTable logEntries;
// Rises with every insert into a log table and with freeLogEntries, so that
// what is built from logEntries can tell that it is out of date.
extern std::uint64_t logEntriesVersion;
extern OccasionTable occasions;
extern MacroTable macros;
extern TextList reportLines;
extern TextList calendarLines;
// The log lines of the calendar rows, written once the calendar mail is.
extern TextList calendarLogLines;
extern TextList mailLines;
extern SignatureTable signatureBlocks;

ServerRecord& insertServer(ServerTable& table, ServerRecord&& record, InsertMode mode);
AddressRecord& insertAddress(AddressList& list, AddressRecord&& record, InsertMode mode);
DateEntry& insertDateEntry(DateEntryList& list, DateEntry&& record, InsertMode mode);

Macro& insertMacro(MacroTable& table, Macro record, InsertMode mode);
LogEntry& insertLogEntry(LogTable& table, LogEntry&& record, InsertMode mode);
TextLine& insertTextLine(TextList& list, TextLine record, InsertMode mode);
SignatureBlock& appendSignatureBlock(SignatureTable& table, SignatureBlock block);

// Puts a line with the text at the end of the list.
void appendLine(TextList& list, std::string_view text);
// The same; when memory runs out, ends the run with exit code 6 and
// "ADD_Liste: Zu wenig Speicher." (the list stays as it was).
void appendLineOrStop(TextList& list, std::string_view text);

// Runs `action` and gives its result; when it runs out of memory
// (std::bad_alloc), ends the run through fatalError with exit code 6 and
// `message`, e.g. "DAT/SERV: Zu wenig Speicher.".
template <class Action>
decltype(auto) withMemoryGuard(std::string_view message, Action&& action) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    fatalError(6, message);
  }
}

// Each empties one table with everything under it; an empty table stays
// empty.
void freeTextList(TextList& list);
void freeServers();
void freeDefaultBoxes();
void freeOccasions();
void freeMacros();
void freeLogEntries();
void freeSignatureBlocks();

// The teardown: the calendar and report lines, signatures, log, servers, default boxes,
// occasions and macros, and last the mail lines. Also used at start to make
// every table empty.
void freeAllTables();

namespace detail {
// appendLineOrStop with the step that adds the line given, so that a failing
// allocation can be shown without exhausting memory.
using LineAppender = void (*)(TextList&, std::string_view);
void appendLineOrStop(TextList& list, std::string_view text, LineAppender append);
}  // namespace detail

}  // namespace jubilot
