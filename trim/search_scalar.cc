// The search of trim/search_template.h with one triangle at a time, in
// plain doubles (ScalarOps): the search of every build, and the only one
// where the processor has no vectors that the others use.

#include "geometry/crossing_steps.h"
#include "trim/search.h"
#include "trim/search_template.h"

int FindFirstCrossingScalar(const PreparedTriangles::Regions& regions,
                            int count, int start, const Point3& p,
                            const Point3& q, CrossingRule rule,
                            Crossing& found) {
  return FindFirstCrossing<ScalarOps>(regions, count, start, p, q, rule, found);
}

void BlockSystemsScalar(const double* edges, double* systems) {
  ComputeBlockSystems<ScalarOps>(edges, systems);
}
