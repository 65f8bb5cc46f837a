#include "run/run.h"

#include <cstddef>
#include <cstdint>

#include "calendar/calendar.h"
#include "compose/banner_lines.h"
#include "data/cfg_file.h"
#include "data/compaction.h"
#include "data/dat_file.h"
#include "data/redundancy.h"
#include "data/tables.h"
#include "fido/ftn_check.h"
#include "import/extraction.h"
#include "import/vcard_import.h"
#include "listing/ical_export.h"
#include "listing/listings.h"
#include "output/calendar_frame.h"
#include "output/generation.h"
#include "output/history.h"
#include "output/log_file.h"
#include "output/mail_clock.h"
#include "output/mail_writer.h"
#include "output/server_boxes.h"
#include "output/signature_file.h"
#include "platform/console.h"
#include "platform/replacing.h"
#include "platform/run_lock.h"
#include "platform/stop.h"
#include "platform/system.h"
#include "run/command_line.h"
#include "run/ini_file.h"
#include "state/file_names.h"
#include "state/identity.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"
#include "support/system_name.h"

namespace jubilot {
namespace {

constexpr std::string_view ADD_NO_BUFFER = "Fehler /ADD: Pufferdatei nicht angegeben.";
constexpr unsigned LOCK_WAIT_SECONDS = 60;
constexpr std::string_view LOCK_WAIT = "Jubilot l\x84uft bereits, warte bis zu 60 Sekunden ...";
constexpr int LOCK_EXIT_CODE = 19;
constexpr std::string_view ICS_COUNT_MIDDLE = " Termine in ";
constexpr std::string_view ICS_COUNT_TAIL = " geschrieben.";
constexpr int VCF_SERVER_EXIT_CODE = 20;

// One run at a time works on the program's files and AUTOEXEC: a second one
// waits for the first, and gives up after a minute. A program directory
// that cannot hold the lock file is one this run cannot write either.
void takeRunLock() {
  const std::string path = ownFilePath(LOCK_FILE_NAME);
  if (platform::tryRunLock(path) != platform::LockResult::Busy) {
    return;
  }
  writeLine(LOCK_WAIT);
  platform::flushConsole();
  if (platform::waitForRunLock(path, LOCK_WAIT_SECONDS) == platform::LockResult::Busy) {
    fatalError(LOCK_EXIT_CODE, "Fehler: Jubilot l\x84uft bereits (" + path + ").");
  }
}

// An import run with /C reads the DAT file before the import appends to it
// and again afterwards, so that the compacted file keeps what the import
// found. The warnings of the first reading then stay on the console only;
// the second reading goes over the whole file again and puts its warnings
// into the report, so that each stands there once.
void readDatFileFirst() {
  const std::size_t reportSize = reportLines.size();
  const std::uint16_t reportEvents = runState.reportEvents;
  readDatFile();
  if (isImportRun(settings) && settings.compact) {
    reportLines.resize(reportSize);
    runState.reportEvents = reportEvents;
  }
}

// The tables of the first reading are given back: the macros too, since
// the reader substitutes those it has read so far, and the default boxes,
// which the box step makes anew.
void readDatFileAgain() {
  freeServers();
  freeMacros();
  freeDefaultBoxes();
  readDatFile();
  readServerBoxes();
}

// /ICS: the CFG file (for the DAT reader's check of the occasions) and the
// DAT file are read, every date goes into the calendar file, and nothing
// else happens. The file is written whole through a work file beside it.
void exportCalendar() {
  readCfgFile();
  readDatFile();
  const IcsCalendar calendar = icsCalendar(servers, mailClockNow().moment);
  const std::string& path = settings.icsFile;
  const std::string directory = path.substr(0, splitFileName(path).nameStart);
  platform::writeWholeFile(path, calendar.text, concat({directory, WORK_FILE_NAME}));
  if (!settings.quiet) {
    const Text count = numberToText(static_cast<std::uint32_t>(calendar.events));
    writeLine(concat({count.view(), ICS_COUNT_MIDDLE, path, ICS_COUNT_TAIL}));
  }
}

}  // namespace

void configure(const std::vector<std::string_view>& arguments) {
  startSupport();
  freeAllTables();
  resetSettings();
  settings.pageLength = static_cast<std::int16_t>(screenRows() - 2);
  const CommandLineFlags flags = parseCommandLine(arguments);
  if (flags.request == LongRequest::Help) {
    // The usage text needs no files: a new user asks before setting up.
    settings.help = true;
    printBannerLines();
    printUsage(true);
    return;
  }
  if (flags.request == LongRequest::Version) {
    settings.help = true;
    writeLine(PROGRAM_TITLE);
    return;
  }
  settings.programDir = platform::programDir(iniReadName(settings.iniFileName));
  takeRunLock();
  if (settings.compact) {
    settings.sort = true;
  }
  if (settings.batch) {
    settings.pageMode = false;
  }
  if (!settings.quiet || settings.verbose || settings.help) {
    printBannerLines();
  }
  if (settings.help) {
    printUsage();
  }
  applyIniFile(flags);
  if (settings.addMode) {
    if (settings.addBufferFile.empty()) {
      fatalError(13, ADD_NO_BUFFER);
    }
    if (!fileExists(settings.addBufferFile)) {
      fatalError(13,
                 concat({"Fehler /ADD: Pufferdatei ", settings.addBufferFile, " nicht gefunden."}));
    }
  }
  if (settings.vcfMode && !settings.help) {
    if (!fileExists(settings.vcfFile)) {
      fatalError(1, missingVCardFileMessage(settings.vcfFile));
    }
    // A batch run cannot ask for the server, and stops before it writes.
    if (settings.batch && settings.vcfServer.empty()) {
      fatalError(VCF_SERVER_EXIT_CODE,
                 concat({"Fehler /VCF: VCF_SERVER fehlt in [PREFERENCES] von ", settings.programDir,
                         settings.iniFileName, "."}));
    }
  }
  if (settings.info && !settings.help) {
    printConfigSummary();
  }
  if (settings.report && !settings.help) {
    appendBannerLines(reportLines);
  }
  appendBannerLines(calendarLines);
  for (const Text& line : calendarHeadLines()) {
    appendLineOrStop(calendarLines, line);
  }
  if (settings.info && settings.report && !settings.help) {
    for (const std::string& line : configSummaryLines(true)) {
      appendLineOrStop(reportLines, line);
    }
  }
  settings.today = systemDate();
}

void runMainSequence() {
  removePickupLeftovers();
  readCfgFile();
  checkHistory();
  // The vCard import looks in the DAT file for the entries it already has.
  if (settings.vcfMode || !(settings.addMode && !settings.compact && runState.versionKnown)) {
    readDatFileFirst();
    readServerBoxes();
  }
  if (settings.userName.empty()) {
    settings.userName = "SysOp";
  }
  if (!isImportRun(settings) || !runState.versionKnown) {
    readLog(InsertMode::AtFront);
    readSignatures();
  }
  if (!runState.versionKnown) {
    giveInstallNotice();
  }
  if (isImportRun(settings)) {
    if (settings.addMode) {
      importBuffer();
    }
    if (settings.vcfMode) {
      importVCardFile();
    }
    if (settings.compact) {
      readDatFileAgain();
    }
  }
  if (settings.sort) {
    removeRedundancies();
  }
  if (settings.compact) {
    compactDatFile();
  }
  if (!isImportRun(settings)) {
    runGeneration();
  }
  if (!isImportRun(settings) && settings.logKeepDays > 0) {
    freeLogEntries();
    if (readLog(InsertMode::AtEnd)) {
      cutLog();
    }
  }
  if (settings.report && (runState.reportEvents > 0 || !settings.reportOnlyWithMail)) {
    writeReportMail();
  }
  if (runState.calendarEntries > 0) {
    writeCalendarMail();
  }
  if (settings.verbose || settings.listKind != ListKind::NoList) {
    showListings();
  }
  if (settings.ftnCheckLevel > 0) {
    runFtnCheck();
  }
}

int runProgram(int argc, char** argv) {
  platform::keepStandardStreamsOpen();
  platform::installSignalHandlers();
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  int code = 0;
  try {
    configure(arguments);
    if (!settings.help && !settings.icsFile.empty()) {
      exportCalendar();
    } else if (!settings.help) {
      runMainSequence();
    }
    freeAllTables();
  } catch (const platform::RunStopped& stopped) {
    code = stopped.exitCode;
  } catch (const std::bad_alloc&) {
    // Every table checks its own allocations; this catches the rest.
    platform::writeConsole("Fehler: Zu wenig Speicher.\n");
    code = 6;
  }
  platform::releaseRunLock();
  platform::restoreTerminal();
  if (!platform::finishConsole() && code == 0) {
    code = 101;
  }
  return code;
}

}  // namespace jubilot
