#ifndef VANTREL_LDRAW_LIBRARY_FOLDERS_H_
#define VANTREL_LDRAW_LIBRARY_FOLDERS_H_

#include <string>
#include <string_view>

#include "ldraw/surface_files.h"
#include "platform/find_file.h"

/// Sub-files on disk, as an LDraw library keeps them. A name is looked up
/// in the surface file's own folder, then in the library's folders parts,
/// p and models, the first match winning; '\' in a name separates folders
/// and case doesn't count, so "s\3001s01.dat" is parts/s/3001s01.dat and
/// "48\1-4CYLI.DAT" is p/48/1-4cyli.dat. Each folder searched without
/// regard to case is listed once (FolderNames), however many names are
/// looked up there.
class LibraryFolders : public SubfileSource {
 public:
  /// `surface_path`: the surface file's path; `library`: the library's
  /// folder. Both UTF-8.
  LibraryFolders(std::string_view surface_path, std::string_view library);

  bool Find(std::string_view name, std::string& path) override;
  bool Read(const std::string& path, std::string& bytes) override;

 private:
  std::string surface_folder_;
  std::string library_;
  FolderNames listings_;
};

#endif  // VANTREL_LDRAW_LIBRARY_FOLDERS_H_
