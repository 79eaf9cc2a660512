#include "ldraw/library_folders.h"

#include "platform/find_file.h"
#include "platform/text_file.h"

LibraryFolders::LibraryFolders(std::string_view top_path,
                               std::string_view library)
    : top_folder_(FolderOf(top_path)), library_(library) {}

bool LibraryFolders::Find(std::string_view name, std::string& path) {
  if (FindIgnoringCase(top_folder_, name, path, &listings_)) return true;
  for (const char* folder : {"parts", "p", "models"}) {
    if (FindIgnoringCase(library_, JoinPath(folder, name), path, &listings_))
      return true;
  }
  return false;
}

bool LibraryFolders::Read(const std::string& path, std::string& bytes) {
  return ReadWholeFile(path.c_str(), bytes);
}
