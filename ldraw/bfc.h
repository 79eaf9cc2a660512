#ifndef VANTREL_LDRAW_BFC_H_
#define VANTREL_LDRAW_BFC_H_

#include <string_view>

// Back-face culling statements, the type-0 records that give a file's
// winding, and the state they build up as a file is read. What that state
// does to the elements is the readers' (ldraw/surface_files.h,
// ldraw/line_files.h).

enum class Winding { kCounterClockwise, kClockwise };

/// What one statement says. A statement says one of: CERTIFY (with its
/// winding), NOCERTIFY, a winding (CW or CCW, alone or with CLIP or NOCLIP),
/// CLIP or NOCLIP (alone or with a winding), INVERTNEXT.
struct BfcStatement {
  bool certify = false;     // 0 BFC CERTIFY [CCW|CW]
  bool no_certify = false;  // 0 BFC NOCERTIFY
  bool sets_winding = false;
  Winding winding = Winding::kCounterClockwise;  // when sets_winding
  bool invert_next = false;  // 0 BFC INVERTNEXT
  bool sets_clip = false;    // CLIP or NOCLIP, alone or with a winding
  bool clip = true;          // when sets_clip: CLIP (true) or NOCLIP
};

/// Scans a type-0 record's fields after its type as a BFC statement: the
/// word BFC, then one of the forms above, words in capitals separated by
/// white space. False for any other record (a comment, another
/// meta-statement, a BFC word out of place), which then says nothing.
bool ScanBfc(std::string_view fields, BfcStatement& statement);

/// What a file's statements say where a record stands: whether the file is
/// certified, which way it winds, whether it clips, and whether an
/// INVERTNEXT waits for the next record. Every file starts uncertified,
/// counter-clockwise, clipping, with nothing waiting: a file's state is its
/// own, neither passed on to its sub-files nor taken from them.
class BfcState {
 public:
  /// Applies one statement to the records after it. CERTIFY with no
  /// winding sets counter-clockwise; NOCERTIFY keeps the winding, which
  /// then reverses nothing.
  void Apply(const BfcStatement& statement);

  /// Spends the INVERTNEXT waiting, if any: true when one was. Called for
  /// every record of type 1 to 5, which spends it whether or not it turns
  /// out to be a reference, well-formed or not.
  bool TakeInvertNext() {
    const bool waiting = invert_next_;
    invert_next_ = false;
    return waiting;
  }

  bool Certified() const { return certified_; }

  /// True where the file is certified and winds clockwise: its elements
  /// face the other way from their corners' order.
  bool ReversesHere() const {
    return certified_ && winding_ == Winding::kClockwise;
  }

  /// False from NOCLIP until CLIP.
  bool Clipping() const { return clip_; }

 private:
  bool certified_ = false;
  Winding winding_ = Winding::kCounterClockwise;
  bool clip_ = true;
  bool invert_next_ = false;
};

#endif  // VANTREL_LDRAW_BFC_H_
