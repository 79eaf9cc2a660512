#ifndef VANTREL_PLATFORM_CORES_H_
#define VANTREL_PLATFORM_CORES_H_

/// The number of processors this process may run on: AffinityCores where
/// the system tells, else what the standard library reports; at least 1.
int UsableCores();

/// The processors of this process's affinity mask (sched_getaffinity on
/// Linux; on Windows the process's affinity mask, or every active
/// processor where the process spans processor groups); 0 where the
/// system can't tell.
int AffinityCores();

#endif  // VANTREL_PLATFORM_CORES_H_
