#include "support/TempDir.h"

#include <stdlib.h>

#include <system_error>
#include <utility>

CTempDir::CTempDir(const std::string& tag) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::string pattern = (base / ("zolvi-" + tag + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) != nullptr) Dir = pattern;
}

CTempDir::~CTempDir() { Remove(); }

CTempDir::CTempDir(CTempDir&& other) noexcept : Dir(std::exchange(other.Dir, {})) {}

CTempDir& CTempDir::operator=(CTempDir&& other) noexcept {
  if (this != &other) {
    Remove();
    Dir = std::exchange(other.Dir, {});
  }
  return *this;
}

void CTempDir::Remove() {
  if (Dir.empty()) return;
  // A test may have taken the permissions away (to make writes fail);
  // give them back so that everything inside can go.
  std::error_code ignored;
  std::filesystem::permissions(Dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(Dir, ignored);
  Dir.clear();
}
