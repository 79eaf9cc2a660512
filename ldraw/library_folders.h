#ifndef VANTREL_LDRAW_LIBRARY_FOLDERS_H_
#define VANTREL_LDRAW_LIBRARY_FOLDERS_H_

#include <string>
#include <string_view>

#include "ldraw/subfile_tree.h"
#include "platform/find_file.h"

/// Sub-files on disk, as an LDraw library keeps them. A name is looked up
/// in the folder of the file whose sub-files are followed, the file the
/// tree starts from (the surface file, or with --inline the line file),
/// whichever file holds the reference; then in the library's folders
/// parts, p and models, the first match winning. '\' in a name separates
/// folders and case doesn't count, so "s\3001s01.dat" is
/// parts/s/3001s01.dat and "48\1-4CYLI.DAT" is p/48/1-4cyli.dat. Each
/// folder searched without regard to case is listed once (FolderNames),
/// however many names are looked up there.
class LibraryFolders : public SubfileSource {
 public:
  /// `top_path`: the path of the file whose sub-files are followed;
  /// `library`: the library's folder. Both UTF-8.
  LibraryFolders(std::string_view top_path, std::string_view library);

  bool Find(std::string_view name, std::string& path) override;
  bool Read(const std::string& path, std::string& bytes) override;

 private:
  std::string top_folder_;
  std::string library_;
  FolderNames listings_;
};

#endif  // VANTREL_LDRAW_LIBRARY_FOLDERS_H_
