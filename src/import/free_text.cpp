/*
 * Scans a mail once from front to back and pairs dates with the keywords near them. The loop in
 * run() steps to the next character that could begin something, look() reads the word, date, quote
 * sign or line end there and notes its position, and evaluate() tries to pair as long as a valid
 * date is waiting. Word and date may come in either order, because both are kept as positions
 * until they meet. A pair uses up its date, and its keyword for the rest of the text.
 */
#include "import/free_text.h"

#include <cstdint>

#include "calendar/calendar.h"
#include "support/strings.h"

namespace jubilot {
namespace {

// Positions count from 0, so both marks are negative and a sign test rules out either. NONE can
// still be replaced by a position, USED_UP cannot.
constexpr std::int64_t NONE = -1;
constexpr std::int64_t USED_UP = -2;
// A date may stand this far before or after its keyword.
constexpr std::int64_t WINDOW_BEFORE = 40;
constexpr std::int64_t WINDOW_AFTER = 120;
// A ">" up to this column marks the line as quoted.
constexpr std::int64_t QUOTE_COLUMNS = 20;
// "GEB" alone is a birth word only this close to a "DAT..." word.
constexpr std::int64_t GEB_DAT_DISTANCE = 10;

bool isLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLetterOrDot(char c) {
  return isLetter(c) || c == '.';
}
bool isDateChar(char c) {
  return isDigit(c) || c == '.' || c == '-' || c == '/';
}
bool isWordBreak(char c) {
  return c == '\n' || c == '\r' || c == ' ' || c == '>';
}

bool inWindow(std::int64_t distance) {
  return distance >= -WINDOW_BEFORE && distance <= WINDOW_AFTER;
}

// The scan over one mail's text, its bytes upper-cased as they are read.
class FreeTextScan {
 public:
  FreeTextScan(std::string_view text, DateValue today) : text_(text), today_(today) {}

  std::vector<TextFind> run() {
    while (position_ < text_.size()) {
      while (position_ < text_.size() && !startsSomething(at(position_))) {
        step();
      }
      if (position_ >= text_.size()) {
        break;
      }
      // Consumes at least one character whatever it finds, so the outer loop ends.
      look();
      if (datePosition_ != NONE) {
        evaluate();
      }
    }
    return std::move(finds_);
  }

 private:
  char at(std::size_t i) const { return upperChar(text_[i]); }

  static bool startsSomething(char c) {
    return c == '\r' || isDigit(c) || c == '>' || c == 'D' || c == 'G' || c == 'N';
  }

  void step() {
    previous_ = at(position_);
    ++position_;
    ++column_;
  }

  // Moves over the run of characters that `belongs` accepts, starting at
  // the current one, and gives its start and length.
  template <class Belongs>
  std::string_view readRun(Belongs belongs) {
    const std::size_t start = position_;
    while (position_ < text_.size() && belongs(at(position_))) {
      step();
    }
    return text_.substr(start, position_ - start);
  }

  std::int64_t here() const { return static_cast<std::int64_t>(position_); }

  void look() {
    const char c = at(position_);
    const std::int64_t start = here();
    if (c == 'G' && birthWord_ != USED_UP && isWordBreak(previous_)) {
      readBirthWord(start);
    } else if (c == 'D' && (isWordBreak(previous_) || previous_ == '.')) {
      if (upperCopy(readRun(isLetter)).startsWith("DAT")) {
        datWord_ = start;
      }
    } else if (c == 'N' && nameDayWord_ != USED_UP && isWordBreak(previous_)) {
      if (upperCopy(readRun(isLetter)) == "NAMENSTAG") {
        nameDayWord_ = start;
      }
    } else if (c == '>') {
      if (column_ <= QUOTE_COLUMNS) {
        quoted_ = true;
      }
      step();
    } else if (isDigit(c)) {
      const std::string_view token = readRun(isDateChar);
      // Words in quoted lines are still noted; only the dates are dropped. A token that gives no
      // valid date leaves an earlier date waiting, so in "12.3.1960 in 12345 Musterstadt geboren"
      // the word still meets the date.
      if (token.size() >= 4 && !quoted_) {
        const DateValue d = parseDate(token, today_);
        if (!isInvalidDate(d)) {
          lastDate_ = d;
          datePosition_ = start;
        }
      }
    } else if (c == '\r') {
      ++position_;
      if (position_ < text_.size() && text_[position_] == '\n') {
        ++position_;
      }
      // Only a CR starts a new line here: a lone LF goes through step(), which counts it as a
      // column and leaves the quote in force.
      column_ = 1;
      quoted_ = false;
      previous_ = '\r';
    } else {
      step();
    }
  }

  void readBirthWord(std::int64_t start) {
    Text word = upperCopy(readRun(isLetterOrDot));
    const std::size_t dot = word.find('.');
    // Cuts the run after its first dot and keeps that dot only for "GEB.": "GEB.AM" becomes
    // "GEB.", "GEBOREN.AM" becomes "GEBOREN".
    if (dot != Text::npos) {
      word.erase(dot + 1);
      if (word != "GEB.") {
        word.popBack();
      }
    }
    if (word.startsWith("GEBURT") || word == "GEBOREN" || word == "GEB." || word == "GEB") {
      birthText_ = word;
      birthWord_ = start;
    }
  }

  bool birthWordQualifies() const {
    if (birthWord_ < 0) {
      return false;
    }
    if (birthText_.size() > 3) {
      return true;
    }
    // Both differences must stay below 10, so the DAT word may stand on either side: in "DAT. GEB"
    // the words start 5 apart and qualify.
    return birthText_ == "GEB" && datWord_ != NONE && datWord_ - birthWord_ < GEB_DAT_DISTANCE &&
           birthWord_ - datWord_ < GEB_DAT_DISTANCE;
  }

  void evaluate() {
    std::string_view occasion;
    // The birthday is tried first, and one date serves one occasion: with both words in reach, the
    // name day has to wait for another date.
    if (birthWordQualifies() && inWindow(datePosition_ - birthWord_)) {
      occasion = BIRTHDAY;
      datePosition_ = NONE;
      datWord_ = NONE;
      birthWord_ = USED_UP;
    } else if (nameDayWord_ >= 0 && inWindow(datePosition_ - nameDayWord_)) {
      occasion = NAME_DAY;
      datePosition_ = NONE;
      nameDayWord_ = USED_UP;
    }
    if (!occasion.empty()) {
      finds_.push_back(TextFind{Text(occasion), lastDate_});
    }
  }

  std::string_view text_;
  DateValue today_;
  std::size_t position_ = 0;
  std::int64_t column_ = 1;
  // Counts as a word break, so a word at the very start of the text is recognised.
  char previous_ = '\r';
  bool quoted_ = false;
  std::int64_t birthWord_ = NONE;
  std::int64_t datWord_ = NONE;
  std::int64_t nameDayWord_ = NONE;
  std::int64_t datePosition_ = NONE;
  Text birthText_;
  DateValue lastDate_ = 0;
  std::vector<TextFind> finds_;
};

}  // namespace

std::vector<TextFind> scanFreeText(std::string_view text, DateValue today) {
  return FreeTextScan(text, today).run();
}

}  // namespace jubilot
