#ifndef VANTREL_LDRAW_BFC_H_
#define VANTREL_LDRAW_BFC_H_

#include <string_view>

// Back-face culling statements, the type-0 records that give a file's
// winding. Their effect on the triangles is the sub-file reader's
// (ldraw/subfiles.h); this reads one statement.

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

#endif  // VANTREL_LDRAW_BFC_H_
