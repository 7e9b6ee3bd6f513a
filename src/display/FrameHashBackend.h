#pragma once
// A recording's fingerprints: wraps the back end of a recording (virtual
// time) and keeps the SHA-256 of the frame that each refresh showed (see
// FrameHash.h), in the order of the refreshes, exactly the frames that the
// recording itself holds: one at every WaitForRefresh (the refresh that
// ends), and one at CloseScreen (the refresh that is running then). Once the
// screen is closed they are written to a file, one lowercase hex line per
// refresh, so that two runs of the show (here, and the page in a browser)
// can be compared frame for frame without their pictures.
#include <memory>
#include <string>

#include "display/DisplayBackend.h"

// Before the run: can the list be written at `path`? A message saying what
// to do when not.
bool CheckFrameHashTarget(const std::string& path, std::string& error);

class CFrameHashBackend final : public CDisplayBackend {
 public:
  // `path` is written when the screen closes, replacing any file of that
  // name whole; `inner` does everything else.
  CFrameHashBackend(std::unique_ptr<CDisplayBackend> inner, std::string path);

  Pixel16* OpenScreen() override;
  void Present() override;
  void WaitForRefresh() override;
  std::uint64_t RefreshCount() override { return Inner->RefreshCount(); }
  bool VirtualTime() const override { return Inner->VirtualTime(); }
  int KeyPending() override { return Inner->KeyPending(); }
  void CloseScreen() override;

  // The back end it wraps, for the platform's own calls on it.
  CDisplayBackend& Wrapped() { return *Inner; }
  // The fingerprints so far, one line each.
  const std::string& Lines() const { return HashLines; }
  // False when the list could not be written (the reason went to standard
  // error); true before the screen has closed.
  bool Succeeded() const { return !Failed; }

 private:
  void HashRefresh();

  std::unique_ptr<CDisplayBackend> Inner;
  std::string Path;
  Pixel16* Screen = nullptr;
  std::string HashLines;
  std::string LastHash;
  bool PresentedSinceHash = true;  // the black screen has no hash yet
  bool Failed = false;
};
