// A fixture for the layering check: an archive file that reaches up into the
// driver, and a library link to a peer layer (archive.cmake).
#include "driver/ProcessExit.h"
#include "images/Pixel.h"
