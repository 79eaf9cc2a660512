#ifndef VANTREL_TRIM_PASS_SETTINGS_H_
#define VANTREL_TRIM_PASS_SETTINGS_H_

#include "geometry/intersect.h"
#include "trim/line_cut.h"

/// What the trimming pass does with each line.
struct PassSettings {
  CrossingRule crossing = CrossingRule::kCrossOrTouch;
  DroppedSide dropped = DroppedSide::kFront;
  CutMode cut = CutMode::kShorten;
  int jobs = 0;  // threads asked for (-j); 0: the pass decides
};

#endif  // VANTREL_TRIM_PASS_SETTINGS_H_
