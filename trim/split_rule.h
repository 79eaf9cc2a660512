#ifndef VANTREL_TRIM_SPLIT_RULE_H_
#define VANTREL_TRIM_SPLIT_RULE_H_

// What the crossings of a line leave of it when every crossing cuts the line
// as read (--split), rather than each one shortening what the ones before
// it left.

#include <span>
#include <vector>

#include "geometry/records.h"

/// A crossing's place along its line: its coordinate on the line's axis,
/// negated where the line runs toward lower values on that axis, so that it
/// grows from the line's first end toward its second; and its index among
/// the line's crossings.
struct CutOrder {
  double along;
  int crossing;
};

/// Appends to `pieces`, in order from line.p1 (P) to line.p2 (Q), what
/// `crossings` leave of `line`. The crossings are those the test finds on
/// the line as read, in the order of their triangles; each gives a point X
/// and the end that goes.
///
/// The rule. The axis is the one where |Q - P| is largest (the first of x,
/// y, z on a tie). The crossings are ordered by their coordinate on that
/// axis; crossings with the same coordinate make one cut point, which
/// holds them all and stands at the point of the first of them (in the
/// order of the triangles). The line's ends and its cut points, P first,
/// then the cut points in order, then Q, bound its pieces. A piece is
/// dropped when the cut point before it holds a crossing whose Q side goes,
/// or the cut point after it one whose P side goes; the others are kept.
/// Neighbouring kept pieces join into one line, which is written unless it
/// has no length (the same coordinate on the axis at both ends). A line
/// without crossings is kept whole, as read.
///
/// `order` is room for the ordering, reused from line to line: nothing is
/// allocated once it and `pieces` have grown to what a line needs.
void KeepPieces(const Segment& line, std::span<const Crossing> crossings,
                std::vector<CutOrder>& order, std::vector<Segment>& pieces);

#endif  // VANTREL_TRIM_SPLIT_RULE_H_
