#ifndef VANTREL_LDRAW_LIBRARY_FOLDERS_H_
#define VANTREL_LDRAW_LIBRARY_FOLDERS_H_

#include <string>
#include <string_view>
#include <unordered_map>

#include "ldraw/document.h"
#include "ldraw/subfile_tree.h"
#include "platform/find_file.h"

/// Sub-files as an LDraw library keeps them. A name is looked up first
/// among the blocks of the file whose sub-files are followed, the file the
/// tree starts from (the surface file, or with --inline the line file),
/// when it is a multi-part document (ldraw/document.h), a block being read
/// from memory; then in the folder of that file, whichever file holds the
/// reference; then in the library's folders parts, p, models,
/// Unofficial/parts and Unofficial/p, the first match winning. '\' in a
/// name separates folders and case doesn't count, so "s\3001s01.dat" is
/// parts/s/3001s01.dat and "48\1-4CYLI.DAT" is p/48/1-4cyli.dat. Each
/// folder searched without regard to case is listed once (FolderNames),
/// however many names are looked up there.
class LibraryFolders : public SubfileSource {
 public:
  /// `top_path`: the path of the file whose sub-files are followed, as
  /// the tree is given it; `library`: the library's folder. Both UTF-8.
  LibraryFolders(std::string_view top_path, std::string_view library);

  Document* document() override { return &document_; }
  /// The path of a block is the document's path with the block's name
  /// after it in brackets, "model.ldr (wing.ldr)": no file's, and what an
  /// error about a reference in it shows. The document's first block is
  /// the document itself: its path.
  bool Find(std::string_view name, std::string& path) override;
  bool Read(const std::string& path, std::string& bytes) override;

 private:
  std::string top_path_;
  std::string top_folder_;
  std::string library_;
  FolderNames listings_;
  Document document_;
  std::unordered_map<std::string, int> blocks_;  // a block's path -> block
};

/// Whether `folder` (UTF-8) is an LDraw library: a folder that holds a
/// folder parts or p, in any case. False for a file or for nothing.
bool IsLibrary(std::string_view folder);

#endif  // VANTREL_LDRAW_LIBRARY_FOLDERS_H_
