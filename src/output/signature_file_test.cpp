/*
 * Checks parsing, file reading and the random choice of signatures. The parser tests pass lines
 * directly and use a table of their own; the others go through the globals signatureBlocks,
 * runState and settings, which readSignatures() fills and appendSignature() uses. Text printed on
 * the way, such as errors and the UTF-8 warning, is caught by a ScriptedConsole and compared in
 * full. Where appendSignature() is tested, blocks and count are set by hand, because the two are
 * independent.
 */
#include "output/signature_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/tables.h"
#include "platform/stop.h"
#include "platform/system.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;
using Blocks = std::vector<std::vector<std::string>>;

using testing::linesOf;

// Flattens a table into plain strings, so a whole result can be compared with one nested list.
Blocks contents(const SignatureTable& table) {
  Blocks result;
  for (const SignatureBlock& block : table) {
    result.push_back(linesOf(block.lines));
  }
  return result;
}

class SignatureFile : public testing::FreshRunTest {};

TEST_F(SignatureFile, BothFormsAndTheMarkerRules) {
  struct Case {
    const char* what;
    std::vector<Text> file;
    Blocks blocks;
  };
  const Case cases[] = {
      // Without a marker line the whole file is one signature.
      {"two lines", {"Gruss", "Hans"}, {{"Gruss", "Hans"}}},
      {"empty file", {}, {{}}},
      {"comments left out, blank lines and leading blanks kept",
       {"", "  Gruss  ", "# alt", "", "\tHans\t "},
       {{"", "  Gruss", "", "\tHans"}}},
      {"comment at the end adds no line", {"A", "# Schluss"}, {{"A"}}},
      {"an indented or commented marker is no marker", {" -*-", "#-*-", "A"}, {{" -*-", "A"}}},
      // With marker lines they separate the signatures.
      {"two signatures", {"-*-", "A", "-*-", "B", "-*-"}, {{"A"}, {"B"}}},
      {"the last one not closed is dropped", {"-*-", "A", "-*-", "B", "C"}, {{"A"}}},
      {"closed by the very last line", {"-*-", "A", "-*-"}, {{"A"}}},
      {"blank lines and comments before the first marker",
       {"", "   ", "# Signaturen", "-*-", "A", "-*-"},
       {{"A"}}},
      {"markers with trailing blanks", {"-*- \t", "A", "-*-  "}, {{"A"}}},
      {"two markers in a row", {"-*-", "-*-", "A", "-*-"}, {{}, {"A"}}},
      {"comments left out inside, blank lines kept",
       {"-*-", "A", "# alt", "", "  B  ", "-*-"},
       {{"A", "", "  B"}}},
      {"blank lines after a marker belong to the next signature",
       {"-*-", "A", "-*-", "", "B", "-*-", ""},
       {{"A"}, {"", "B"}}},
      {"a marker alone gives none", {"-*-"}, {}},
      {"an unclosed first signature gives none", {"-*-", "A", "B"}, {}},
  };
  for (const Case& c : cases) {
    SignatureTable table;
    ScriptedConsole console;
    std::uint16_t count = 0;
    // An unexpected stop is caught and reported with its case, so the remaining rows still run.
    try {
      count = parseSignatureLines(c.file, "/p/JUBILOT.SIG", table);
    } catch (const platform::RunStopped&) {
      ADD_FAILURE() << c.what << ": stopped with " << console.output();
    }
    EXPECT_EQ(contents(table), c.blocks) << c.what;
    // The count must match the blocks in both forms: 1 for an empty file, which gives one
    // signature without lines, but 0 for a lone marker, which gives none.
    EXPECT_EQ(count, c.blocks.size()) << c.what;
    EXPECT_EQ(console.output(), "") << c.what;
  }
}

TEST_F(SignatureFile, TextBeforeTheFirstMarkerStops) {
  struct Case {
    std::vector<Text> file;
    std::string output;
  };
  const std::string message = "\n\nFehler in /p/JUBILOT.SIG: -*- fehlt.\n";
  const Case cases[] = {
      {{"Gruss", "-*-", "A", "-*-"}, "Fehler in Zeile 1:\nGruss" + message},
      {{"", "# Kommentar", "  Gruss  ", "", "-*-"}, "Fehler in Zeile 3:\n  Gruss" + message},
      {{" -*-", "A", "-*-"}, "Fehler in Zeile 1:\n -*-" + message},
  };
  for (const Case& c : cases) {
    SignatureTable table;
    ScriptedConsole console;
    try {
      parseSignatureLines(c.file, "/p/JUBILOT.SIG", table);
      ADD_FAILURE() << "no stop: " << c.output;
    } catch (const platform::RunStopped& stopped) {
      EXPECT_EQ(stopped.exitCode, 18) << c.output;
    }
    EXPECT_EQ(console.output(), c.output);
    // The stop comes before a block is added, so the table stays empty.
    EXPECT_TRUE(table.empty());
  }
}

TEST_F(SignatureFile, ReadsTheFileInTheProgramDirectory) {
  ScopedTempDir dir;
  settings.programDir = dir.path();
  settings.sigFileName = "GRUSS.SIG";
  // The literal is split after \xE1 because the "e" that follows would otherwise be read as part
  // of the hex number. The data also mixes both kinds of line end and leaves the last line without
  // one.
  dir.write("gruss.sig",
            "-*-\r\nViele Gr\x81\xE1"
            "e\r\n  Hans\r\n-*-\r\n\r\nTsch\x81ss\n-*-");
  // A leftover value, to show that the count starts again at 0.
  runState.lineNumber = 9;
  readSignatures();
  EXPECT_EQ(contents(signatureBlocks), (Blocks{{"Viele Gr\x81\xE1"
                                                "e",
                                                "  Hans"},
                                               {"", "Tsch\x81ss"}}));
  EXPECT_EQ(runState.signatureCount, 2);
  // The file has seven lines: three markers, three lines of text and one empty line.
  EXPECT_EQ(runState.lineNumber, 7);

  // A marker is present, so the file is of the separated form, and the text before it is an error
  // rather than a single signature.
  dir.write("gruss.sig", "Gruss\r\n-*-\r\n");
  ScriptedConsole console;
  EXPECT_THROW(readSignatures(), platform::RunStopped);
  EXPECT_EQ(console.output(),
            "Fehler in Zeile 1:\nGruss\n\nFehler in " + dir.path() + "GRUSS.SIG: -*- fehlt.\n");
}

TEST_F(SignatureFile, AFileInUtfEightIsWarnedOfInEitherForm) {
  ScopedTempDir dir;
  // Only the directory is set; the name JUBILOT.SIG in the files and the warning is the default of
  // settings.sigFileName.
  settings.programDir = dir.path();
  const std::string warning = "\n\nWarnung in " + dir.path() +
                              "JUBILOT.SIG: Datei scheint UTF-8 statt Codepage 437 zu sein.\n\n";
  // Each case: the file, whether it is taken as UTF-8.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Viele Gr\xC3\xBC\xC3\x9F" "e\r\nHans\r\n", true},
      {"-*-\r\nGru\xC3\x9F\r\n-*-\r\nTsch\xC3\xBCss\r\n-*-\r\n", true},
      // Lines after the last marker are read, though their signature is dropped.
      {"-*-\r\nHans\r\n-*-\r\nTsch\xC3\xBCss\r\n", true},
      {"Viele Gr\x81\xE1" "e\r\nHans\r\n", false},
      {"-*-\r\nGru\xC3\x9F\r\n-*-\r\nTsch\x81ss\r\n-*-\r\n", false},
  };
  for (const auto& [file, utf8] : cases) {
    SCOPED_TRACE(file);
    // Only the blocks need clearing, as readSignatures() sets the count anew.
    freeSignatureBlocks();
    dir.write("JUBILOT.SIG", file);
    ScriptedConsole console;
    readSignatures();
    // In the last row a valid UTF-8 pair stands beside a lone \x81, which is not valid UTF-8. That
    // one byte is enough to suppress the warning.
    EXPECT_EQ(console.output(), utf8 ? warning : "");
  }
}

TEST_F(SignatureFile, AppendSignatureDrawsEachSignatureUniformly) {
  platform::seedRandom();
  appendSignatureBlock(signatureBlocks, SignatureBlock{{{"-- "}, {""}, {"A"}}});
  appendSignatureBlock(signatureBlocks, SignatureBlock{{{"B"}}});
  appendSignatureBlock(signatureBlocks, SignatureBlock{{{"C"}, {"  c"}}});
  // The blocks were added directly to the table, so the count has to be set here for the draw to
  // reach all three.
  runState.signatureCount = 3;
  std::map<std::vector<std::string>, int> seen;
  const int draws = 3000;
  for (int i = 0; i < draws; ++i) {
    TextList body;
    // A line already in the body shows that the signature is added behind it.
    appendLine(body, "Text");
    appendSignature(body);
    ++seen[linesOf(body)];
  }
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& [body, times] : seen) {
    // Each signature is expected 1000 times and may deviate by less than 200. The standard
    // deviation is about 26, so a uniform draw practically cannot fail here.
    EXPECT_GT(times, draws / 3 - 200) << body.back();
    EXPECT_LT(times, draws / 3 + 200) << body.back();
  }
  EXPECT_EQ(seen.count({"Text", "-- ", "", "A"}), 1u);
  EXPECT_EQ(seen.count({"Text", "B"}), 1u);
  EXPECT_EQ(seen.count({"Text", "C", "  c"}), 1u);
  // The signatures themselves stay as they were.
  EXPECT_EQ(contents(signatureBlocks), (Blocks{{"-- ", "", "A"}, {"B"}, {"C", "  c"}}));
}

TEST_F(SignatureFile, AppendSignatureWithoutSignaturesAddsNothing) {
  TextList body;
  appendLine(body, "Text");
  // Both the table and the count are empty here.
  appendSignature(body);
  EXPECT_EQ(linesOf(body), std::vector<std::string>{"Text"});
  // The count decides, not the table.
  appendSignatureBlock(signatureBlocks, SignatureBlock{{{"A"}}});
  appendSignature(body);
  EXPECT_EQ(linesOf(body), std::vector<std::string>{"Text"});
  // With the count at 1 the same block is now used.
  runState.signatureCount = 1;
  appendSignature(body);
  EXPECT_EQ(linesOf(body), (std::vector<std::string>{"Text", "A"}));
}

}  // namespace
}  // namespace jubilot
