/*
 * Owns the tables of a run and gives the readers one function per kind of record to fill them.
 * Servers, addresses and date entries hand the insert mode to their own list types, which find the
 * place; the other tables know only front and end. Changes to the log go through insertLogEntry or
 * freeLogEntries, which raise its version number; changing logEntries directly would leave that
 * number as it was.
 */
#include "data/tables.h"

namespace jubilot {

ServerTable servers;
std::optional<ServerRecord> defaultBox;
std::optional<ServerRecord> defaultFidoBox;
LogTable logEntries;
std::uint64_t logEntriesVersion = 0;
OccasionTable occasions;
MacroTable macros;
TextList reportLines;
TextList calendarLines;
TextList calendarLogLines;
TextList mailLines;
SignatureTable signatureBlocks;

namespace {

constexpr std::string_view LINE_MEMORY_MESSAGE = "ADD_Liste: Zu wenig Speicher.";

// Front for AtFront, end for every other mode.
template <class List>
typename List::value_type& insertAtEnds(List& list, typename List::value_type record,
                                        InsertMode mode) {
  if (mode == InsertMode::AtFront) {
    return list.emplace_front(std::move(record));
  }
  return list.emplace_back(std::move(record));
}

}  // namespace

ServerRecord& insertServer(ServerTable& table, ServerRecord&& record, InsertMode mode) {
  return table.insert(std::move(record), mode);
}

AddressRecord& insertAddress(AddressList& list, AddressRecord&& record, InsertMode mode) {
  return list.insert(std::move(record), mode);
}

DateEntry& insertDateEntry(DateEntryList& list, DateEntry&& record, InsertMode mode) {
  return list.insert(std::move(record), mode);
}

Macro& insertMacro(MacroTable& table, Macro record, InsertMode mode) {
  return insertAtEnds(table, std::move(record), mode);
}

LogEntry& insertLogEntry(LogTable& table, LogEntry&& record, InsertMode mode) {
  // The number rises before the insert, so it has risen even when the insert then fails for lack
  // of memory. At worst, what is built from the log is rebuilt once without need.
  ++logEntriesVersion;
  return insertAtEnds(table, std::move(record), mode);
}

TextLine& insertTextLine(TextList& list, TextLine record, InsertMode mode) {
  return insertAtEnds(list, std::move(record), mode);
}

SignatureBlock& appendSignatureBlock(SignatureTable& table, SignatureBlock block) {
  return table.emplace_back(std::move(block));
}

void appendLine(TextList& list, std::string_view text) {
  list.push_back(TextLine{text});
}

void appendLineOrStop(TextList& list, std::string_view text) {
  detail::appendLineOrStop(list, text, appendLine);
}

void detail::appendLineOrStop(TextList& list, std::string_view text, LineAppender append) {
  // Only std::bad_alloc is turned into the stop; other exceptions pass through.
  withMemoryGuard(LINE_MEMORY_MESSAGE, [&] { append(list, text); });
}

void freeTextList(TextList& list) {
  list.clear();
}
void freeServers() {
  servers.clear();
}

void freeDefaultBoxes() {
  defaultBox.reset();
  defaultFidoBox.reset();
}

void freeOccasions() {
  occasions.clear();
}
void freeMacros() {
  macros.clear();
}
void freeLogEntries() {
  ++logEntriesVersion;
  logEntries.clear();
}
void freeSignatureBlocks() {
  signatureBlocks.clear();
}

// Freeing the servers takes their addresses and date entries along, so references handed out by
// the insert functions must not be used afterwards.
void freeAllTables() {
  freeTextList(calendarLines);
  freeTextList(calendarLogLines);
  freeTextList(reportLines);
  freeSignatureBlocks();
  freeLogEntries();
  freeServers();
  freeDefaultBoxes();
  freeOccasions();
  freeMacros();
  freeTextList(mailLines);
}

}  // namespace jubilot
