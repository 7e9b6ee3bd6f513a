#pragma once
// What the main routine can say about the show's music file when the sound
// kit will not load it: the console keeps the kit's own "MIDAS error" line,
// and standard error gets the reason in the user's terms.
#include <string>

// The show's own music must be an XM module. The reason, after the file's
// name, when the file at `path` is something else: "is a ProTracker MOD
// module; the show plays XM modules", "is empty", "is not a music module
// (the show plays XM modules)"; empty when it is an XM module or cannot be
// read. The one place where that rule is told.
std::string NotAnXmModule(const char* path);

// Why `path` could not be loaded as the show's music, one line for
// standard error (no newline): "there is no inzolvi.xm in /home/me; name
// the data directory with --data DIR", "inzolvi.xm is a named pipe, not a
// music file", "inzolvi.xm is a ProTracker MOD module; the show plays XM
// modules", "inzolvi.xm is a damaged XM module: the file ends inside its
// patterns". `kitError` is the kit's text for the failure, used when
// nothing plainer can be told. `ownMusic`: the file the user named with
// --music, which may be of any format the player reads and is not looked
// for in the data directory.
std::string WhyTheMusicDidNotLoad(const char* path, const char* kitError, bool ownMusic = false);

// What is wrong with music that did load: the player plays an XM module
// that ends early as far as its bytes go, and standard error says so in one
// line (no newline): "inzolvi.xm is a damaged XM module: the file ends
// inside its patterns; it plays as far as it goes"; the same for one older
// than the XM version 1.04. Empty when nothing can be told against it, and
// for modules of other formats. What such a module's song reaches depends
// on how the player makes up what is missing, so nothing more is told.
std::string DamageOfLoadedMusic(const char* path);
