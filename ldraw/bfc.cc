/*
 * Turns one type-0 record's words into a BfcStatement, then folds statements in file order into a
 * BfcState. ScanBfc picks the form by the word after BFC and checks the optional second word
 * against it. Apply copies only the parts a statement flags, so the rest carries over from earlier
 * statements.
 */
#include "ldraw/bfc.h"

#include <cstddef>

#include "ldraw/words.h"

namespace {

// The words of a statement, one after the other.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  // The next word, or an empty one at the end.
  std::string_view Next() { return NextWord(text_); }

 private:
  std::string_view text_;
};

// Matches exact capitals only; on false `winding` is left untouched.
bool IsWinding(std::string_view word, Winding& winding) {
  if (word == "CCW") {
    winding = Winding::kCounterClockwise;
    return true;
  }
  if (word == "CW") {
    winding = Winding::kClockwise;
    return true;
  }
  return false;
}

bool IsClip(std::string_view word, bool& clip) {
  if (word != "CLIP" && word != "NOCLIP") return false;
  clip = word == "CLIP";
  return true;
}

}  // namespace

bool ScanBfc(std::string_view fields, BfcStatement& statement) {
  Words words(fields);
  if (words.Next() != "BFC") return false;
  const std::string_view first = words.Next();
  const std::string_view second = words.Next();
  // A fourth word rejects the record, so "BFC CW CLIP CW" says nothing.
  if (!words.Next().empty()) return false;
  // Built locally so that `statement` stays as it was on every false return.
  BfcStatement s;
  if (first == "CERTIFY") {
    s.certify = true;
    // Alone, CERTIFY still sets the winding, to the default counter-clockwise; a second word CW
    // overrides it.
    s.sets_winding = true;
    if (!second.empty() && !IsWinding(second, s.winding)) return false;
  } else if (first == "NOCERTIFY" || first == "INVERTNEXT") {
    if (!second.empty()) return false;
    s.no_certify = first == "NOCERTIFY";
    s.invert_next = first == "INVERTNEXT";
  } else if (IsWinding(first, s.winding)) {
    // CW or CCW, then optionally CLIP or NOCLIP.
    s.sets_winding = true;
    if (!second.empty()) {
      if (!IsClip(second, s.clip)) return false;
      s.sets_clip = true;
    }
  } else if (IsClip(first, s.clip)) {
    s.sets_clip = true;
    // CLIP or NOCLIP, then optionally CW or CCW.
    if (!second.empty()) {
      if (!IsWinding(second, s.winding)) return false;
      s.sets_winding = true;
    }
  } else {
    return false;
  }
  statement = s;
  return true;
}

void BfcState::Apply(const BfcStatement& statement) {
  if (statement.certify) certified_ = true;
  if (statement.no_certify) certified_ = false;
  if (statement.sets_winding) winding_ = statement.winding;
  if (statement.sets_clip) clip_ = statement.clip;
  if (statement.invert_next) invert_next_ = true;
}
