#include "platform/output_file_test_folder.h"

// A replaced file keeps only what MoveFileExW keeps: the temporary's own
// attributes and the security the folder gives a new file. No permission
// bits are set or checked.
const bool OutputFileTest::kPermissionBitsKept = false;
