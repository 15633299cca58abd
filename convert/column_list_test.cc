#include "convert/column_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A column list written back as text: per field its parts joined by '+',
// a name as "'name'", a number as is; fields joined by ','.
std::string Shown(const ColumnList& list) {
  std::string text;
  for (int field = 0; field < kExportFields; ++field) {
    if (field != 0) {
      text += ',';
    }
    bool first = true;
    for (const ColumnRef& ref : list.field[field]) {
      text += first ? "" : "+";
      text +=
          ref.name.empty() ? std::to_string(ref.number) : "'" + ref.name + "'";
      first = false;
    }
  }
  return text;
}

TEST(ParseColumnList, ReadsReferencesJoinsAndDefaults) {
  struct Case {
    const char* text;
    const char* shown;
    bool named;
  } cases[] = {
      {"Email Address", "'Email Address',,,,", true},
      {"Email Address,First Name+Last Name",
       "'Email Address','First Name'+'Last Name',,,", true},
      {" Email , First Name + Last Name ,Delivery",
       "'Email','First Name'+'Last Name','Delivery',,", true},
      {"1,2,3,4,5", "1,2,3,4,5", false},
      {"15,,,,", "15,,,,", false},
      {"Email,,Delivery", "'Email',,'Delivery',,", true},
      {"3,1+2", "3,1+2,,,", false},
      {"007", "7,,,,", false},
      {"2a,1", "'2a',1,,,", true},  // not all digits: a name
      {"E-mail;x", "'E-mail;x',,,,", true},
      {"1,  ,2", "1,,2,,", false},  // a blank reference is empty
      {"99999999999999999999999", "18446744073709551615,,,,", false},
  };
  for (const Case& c : cases) {
    ColumnList list;
    ASSERT_TRUE(ParseColumnList(c.text, &list)) << c.text;
    EXPECT_EQ(Shown(list), c.shown) << c.text;
    EXPECT_EQ(list.named, c.named) << c.text;
    EXPECT_TRUE(HasColumns(list));
  }
}

TEST(ParseColumnList, RefusesWhatCannotBeMeant) {
  const char* refused[] = {
      "",             // empty
      "  ",           // empty
      "1,2,3,4,5,6",  // six references
      "1,,,,,",       // six, the last ones empty
      ",Name",        // an empty member reference
      " ,Name",
      "0",  // the number 0
      "Email,000",
      "a++b",  // an empty part of a join
      "+a",
      "Email,First+",
      "Email,First+ +Last",
  };
  for (const char* text : refused) {
    ColumnList list;
    EXPECT_FALSE(ParseColumnList(text, &list)) << '"' << text << '"';
  }
  EXPECT_FALSE(HasColumns(ColumnList()));
}

TEST(IsColumnName, AsciiLettersWithoutCaseOtherBytesExactly) {
  EXPECT_TRUE(IsColumnName("Email Address", "email address"));
  EXPECT_TRUE(IsColumnName("E-MAIL", "e-mail"));
  EXPECT_FALSE(IsColumnName("Email  Address", "Email Address"));
  EXPECT_FALSE(IsColumnName("Email", "Email Address"));
  EXPECT_TRUE(IsColumnName("Pr\xc3\xa9nom", "PR\xc3\xa9NOM"));
  EXPECT_FALSE(
      IsColumnName("PR\xc3\x89NOM", "pr\xc3\xa9nom"));  // É is no ASCII letter
}

TEST(IsNamedColumn, EitherSpellingOfTheName) {
  // "Prénom" as the Windows command line holds it (one byte for é), with
  // its UTF-8 spelling, and as a POSIX command line holds it (no other).
  ColumnRef ansi{"Pr\xe9nom", "Pr\xc3\xa9nom"};
  ColumnRef bytes{"Pr\xe9nom", ""};
  struct Case {
    const char* cell;
    bool ansi;
    bool bytes;
  } cases[] = {
      {"Pr\xe9nom", true, true},
      {"PR\xe9NOM", true, true},
      {"Pr\xc3\xa9nom", true, false},
      {"pr\xc3\xa9NOM", true, false},
      {"Pr\xc3\x89nom", false, false},
      {"Pr\xc3\xa9no", false, false},
      {"Prenom", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNamedColumn(c.cell, ansi), c.ansi) << c.cell;
    EXPECT_EQ(IsNamedColumn(c.cell, bytes), c.bytes) << c.cell;
  }
}

}  // namespace
