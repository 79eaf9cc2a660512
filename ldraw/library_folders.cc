/*
 * Turns sub-file names into paths and reads them: Find tries the document's blocks, then the top
 * file's folder, then each library folder in turn, and records block paths; Read serves a recorded
 * path from the document, any other from disk, so a block is readable only after Find named it.
 */
#include "ldraw/library_folders.h"

#include "platform/find_file.h"
#include "platform/text_file.h"

LibraryFolders::LibraryFolders(std::string_view top_path,
                               std::string_view library)
    : top_path_(top_path), top_folder_(FolderOf(top_path)), library_(library) {}

bool LibraryFolders::Find(std::string_view name, std::string& path) {
  if (const int block = document_.Find(name); block >= 0) {
    // A reference to the first block refers to the document itself, which
    // the tree knows by its path: back to a file being read.
    path = block == 0 ? top_path_
                      : top_path_ + " (" + document_.Name(block) + ")";
    // Block 0's path is the real file, read from disk; only later blocks need recording.
    if (block > 0) blocks_.emplace(path, block);
    return true;
  }
  if (FindIgnoringCase(top_folder_, name, path, &listings_)) return true;
  for (const char* folder :
       {"parts", "p", "models", "Unofficial/parts", "Unofficial/p"}) {
    if (FindIgnoringCase(library_, JoinPath(folder, name), path, &listings_))
      return true;
  }
  return false;
}

bool LibraryFolders::Read(const std::string& path, std::string& bytes) {
  if (const auto block = blocks_.find(path); block != blocks_.end()) {
    document_.Text(block->second, bytes);
    return true;
  }
  return ReadWholeFile(path.c_str(), bytes);
}

bool IsLibrary(std::string_view folder) {
  std::string found;
  // Either folder name is enough to count as a library.
  return FindFolderIgnoringCase(folder, "parts", found) ||
         FindFolderIgnoringCase(folder, "p", found);
}
