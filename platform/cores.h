#ifndef VANTREL_PLATFORM_CORES_H_
#define VANTREL_PLATFORM_CORES_H_

/// The number of processors this process may run on: those of its affinity
/// mask (sched_getaffinity on Linux; on Windows the process's affinity mask,
/// or every active processor where the process spans processor groups),
/// else what the standard library reports; at least 1.
int UsableCores();

#endif  // VANTREL_PLATFORM_CORES_H_
