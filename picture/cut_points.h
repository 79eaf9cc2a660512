#ifndef VANTREL_PICTURE_CUT_POINTS_H_
#define VANTREL_PICTURE_CUT_POINTS_H_

#include <span>
#include <vector>

#include "geometry/records.h"

/// Appends to `cuts` the points where the line `read` was cut, given the
/// pieces written for it in order from its first end to its second: every
/// piece's first end that is not, to the bit, the line's first end, and
/// every piece's second end that is not the line's second end. An end that
/// a trim moved onto the other end's place (a line cut down to the point
/// where it touches) counts too. A line written as read gives none; a line
/// of which nothing was written gives none either, its whole length being
/// gone.
void AppendCutPoints(const Segment& read, std::span<const Segment> pieces,
                     std::vector<Point3>& cuts);

#endif  // VANTREL_PICTURE_CUT_POINTS_H_
