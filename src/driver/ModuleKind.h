#pragma once
// Names what kind of file a would-be music module is, from its signature
// bytes, so that a file the show cannot play is refused with a reason:
// "inzolvi.xm is a ProTracker MOD module; the show plays XM modules".
#include <cstddef>
#include <string>

enum class ModuleKind {
  Empty,        // no bytes at all
  Xm,           // "Extended Module: " at offset 0
  OtherModule,  // a module of another format
  OtherFile,    // a known kind of file that is no module: sound, MIDI, archive
  Unknown,      // none of the signatures known here
};

struct ModuleIdentity {
  ModuleKind Kind = ModuleKind::Unknown;
  // The format's name, e.g. "XM", "ProTracker MOD", "ScreamTracker 3 S3M",
  // "Impulse Tracker IT", "OpenMPT MPTM", "MO3", "ZIP"; empty for Empty and
  // Unknown.
  const char* Name = "";
  const char* Article = "";  // "a" or "an", to go before Name
  const char* Noun = "";     // "module", "archive", "sound file", ...
};

// `data` holds the file's first `size` bytes; the whole file is best (an
// MPTM module is only told from IT by a marker that its last 4 bytes point
// at; without it, it is named IT). ProTracker MOD needs the first 1084.
ModuleIdentity IdentifyModule(const unsigned char* data, std::size_t size);

// The end of a message about a file that is not an XM module, after its
// name: "is a ProTracker MOD module; the show plays XM modules", "is
// empty", "is not a music module (the show plays XM modules)"; empty for
// an XM module.
std::string DescribeModuleIdentity(const ModuleIdentity& identity);
