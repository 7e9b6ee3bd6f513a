#pragma once
// The song's instruments, synthesised sample by sample.
#include "XmWriter.h"

namespace datagen {

XmInstrument MakeKick();
XmInstrument MakeSnare();
XmInstrument MakeClosedHat();
XmInstrument MakeOpenHat();
XmInstrument MakeCrash();
XmInstrument MakeBass();
XmInstrument MakePad();
XmInstrument MakeLead();
XmInstrument MakeBell();
XmInstrument MakeRiser();

}  // namespace datagen
