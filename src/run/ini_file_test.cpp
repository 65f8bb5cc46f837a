/*
 * Gives the INI parser and its lookup small inputs written in the code and checks what comes back.
 * The parse helper turns string literals into the Text lines that parseIniLines takes; the lookup
 * test queries a store built the same way, while the name test works on path strings alone.
 */
#include "run/ini_file.h"

#include <gtest/gtest.h>

namespace jubilot {
namespace {

IniStore parse(std::initializer_list<const char*> lines) {
  std::vector<Text> v;
  for (const char* l : lines) {
    v.emplace_back(l);
  }
  return parseIniLines(v);
}

TEST(ParseIniLines, KeepsSectionsAndKeysInFileOrder) {
  const IniStore ini = parse({
      "key=before any section",
      "[Environment]",
      "  xp-path = C:\\XP  ; comment",
      "",
      "[PREFERENCES]",
      "=empty key",
      "no equals sign",
      "Origin = Am Ende [Box]",
      "A=b=c",
      "Hash=x # y",
      "  ; only a comment",
  });
  ASSERT_EQ(ini.size(), 2u);
  EXPECT_EQ(ini[0].name, "[ENVIRONMENT]");
  ASSERT_EQ(ini[0].keys.size(), 1u);
  EXPECT_EQ(ini[0].keys[0].key, "XP-PATH");
  EXPECT_EQ(ini[0].keys[0].value, "C:\\XP");
  EXPECT_EQ(ini[1].name, "[PREFERENCES]");
  ASSERT_EQ(ini[1].keys.size(), 3u);
  EXPECT_EQ(ini[1].keys[0].key, "ORIGIN");
  // Brackets inside a value do not open a section.
  EXPECT_EQ(ini[1].keys[0].value, "Am Ende [Box]");
  // The split is at the first "=", so "A=b=c" gives key "A" and value "b=c".
  EXPECT_EQ(ini[1].keys[1].value, "b=c");
  EXPECT_EQ(ini[1].keys[2].value, "x");
}

TEST(IniValue, FirstSectionAndFirstKeyWin) {
  const IniStore ini = parse({"[A]", "K=1", "k=2", "[B]", "X=y", "[a]", "L=3"});
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // "[a]" has the same upper-cased name as "[A]", and the lookup stays in the first match, so its
  // L=3 is never found.
  const Case cases[] = {
      {"A", "K", "1"}, {"[a]", " k ", "1"}, {"a]", "K", "1"}, {"B", "x", "y"},
      {"A", "L", ""},  {"C", "K", ""},      {"", "K", ""},    {"A", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(iniValue(ini, c.section, c.key).str(), c.value) << c.section << " " << c.key;
  }
}

TEST(IniReadName, ReplacesOrAddsTheExtension) {
  EXPECT_EQ(iniReadName("/p/JUBILOT.INI"), "/p/JUBILOT.INI");
  EXPECT_EQ(iniReadName("/p/jubilot.Ini"), "/p/jubilot.Ini");
  EXPECT_EQ(iniReadName("/p/OTHER.CFG"), "/p/OTHER.ini");
  EXPECT_EQ(iniReadName("/p/NOEXT"), "/p/NOEXT.ini");
  // The dot belongs to the directory, so ".ini" is appended.
  EXPECT_EQ(iniReadName("/p.d/NOEXT"), "/p.d/NOEXT.ini");
  EXPECT_EQ(iniReadName("/p/a.b.c"), "/p/a.b.ini");
}

}  // namespace
}  // namespace jubilot
