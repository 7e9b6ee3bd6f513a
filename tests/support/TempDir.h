#pragma once
// A fresh empty directory for one test under the system's temporary
// directory ($TMPDIR or /tmp), removed with everything in it when the object
// goes. Each gets a name of its own, so tests that ctest runs side by side
// never share one.
#include <filesystem>
#include <string>

class CTempDir {
 public:
  // Named zolvi-TAG-XXXXXX; Path() is empty when it could not be made.
  explicit CTempDir(const std::string& tag = "test");
  ~CTempDir();
  CTempDir(CTempDir&& other) noexcept;
  CTempDir& operator=(CTempDir&& other) noexcept;
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::filesystem::path& Path() const { return Dir; }
  // The path of `name` inside the directory.
  std::string operator/(const std::string& name) const { return (Dir / name).string(); }

 private:
  void Remove();
  std::filesystem::path Dir;
};
