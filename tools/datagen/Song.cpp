#include "Song.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Synth.h"

namespace datagen {

namespace {

// Channels, one voice each.
enum Channel {
  Kick,
  Snare,
  Hat,
  Crash,
  Fx,
  Bass,
  Pad1,
  Pad2,
  Pad3,
  Lead,
  Echo,
  Bell,
  ChannelCount
};
// Instruments, in the order they are written (1-based in the patterns).
enum Instrument {
  InKick = 1,
  InSnare,
  InClosedHat,
  InOpenHat,
  InCrash,
  InBass,
  InPad,
  InLead,
  InBell,
  InRiser
};

// The music is written in steps of an eighth of a beat; the song's pace
// (SongPaces) spreads each step over one, two or four rows.
constexpr int Bar = 32;  // steps per bar: 8 steps a beat, 4 beats
constexpr int Step = 2;  // steps per sixteenth note

// "A4" -> the XM note number (C-0 is 1).
int N(const char* name) {
  static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int s = semis[name[0] - 'A'];
  int i = 1;
  if (name[i] == '#') {
    ++s;
    ++i;
  }
  if (name[i] == 'b') {
    --s;
    ++i;
  }
  return (name[i] - '0') * 12 + s + 1;
}

struct Chord {
  int Root;  // note number in the pad's octave
  bool Minor;
};

Chord ChordOf(const std::string& name) {
  const bool minor = name.size() > 1 && name.back() == 'm';
  std::string root = minor ? name.substr(0, name.size() - 1) : name;
  // Roots up to E sit in octave 4, the rest in octave 3: close voicings.
  const int n4 = N((root + "4").c_str());
  const int root4 = n4 <= N("E4") ? n4 : n4 - 12;
  return Chord{root4, minor};
}

// The bass plays the root low, between E2 and D#3.
int BassRoot(const Chord& c) { return c.Root - 24 < N("E2") ? c.Root - 12 : c.Root - 24; }

int Third(const Chord& c) { return c.Root + (c.Minor ? 3 : 4); }
int Fifth(const Chord& c) { return c.Root + 7; }

using Progression = std::vector<std::string>;  // one chord per bar, four bars
const Progression Dawn = {"Am", "Am", "F", "F"};
const Progression Theme = {"Am", "F", "C", "G"};
const Progression Lift = {"F", "G", "Em", "Am"};
const Progression Turn = {"Dm", "F", "C", "Am"};
const Progression Home = {"Am", "Am", "Am", "Am"};
const Progression Pivot = {"G", "G", "G", "G"};

struct MelodyNote {
  int StepIndex;  // sixteenth within the four bars, 0..63
  const char* Note;
  int Length;  // in sixteenths
};
using Melody = std::vector<MelodyNote>;

// Over Theme.
const Melody MelodyA = {{0, "E5", 6},  {6, "D5", 2},  {8, "C5", 4},  {12, "D5", 2}, {14, "E5", 2},
                        {16, "F5", 6}, {22, "E5", 2}, {24, "C5", 8}, {32, "G5", 6}, {38, "E5", 2},
                        {40, "C5", 4}, {44, "E5", 4}, {48, "D5", 8}, {56, "B4", 4}, {60, "G4", 4}};
// Over Lift.
const Melody MelodyB = {{0, "A4", 4},  {4, "C5", 4},  {8, "F5", 6},  {14, "E5", 2}, {16, "D5", 4},
                        {20, "B4", 4}, {24, "G4", 4}, {28, "D5", 4}, {32, "E5", 6}, {38, "G5", 2},
                        {40, "B5", 4}, {44, "G5", 4}, {48, "A5", 8}, {56, "E5", 4}, {60, "C5", 4}};
// Over Turn.
const Melody MelodyC = {{0, "D5", 2},  {2, "F5", 2},  {4, "A5", 4},   {8, "G5", 2},  {10, "F5", 2},
                        {12, "E5", 4}, {16, "F5", 2}, {18, "A5", 2},  {20, "C6", 4}, {24, "A5", 4},
                        {28, "G5", 4}, {32, "E5", 2}, {34, "G5", 2},  {36, "C6", 4}, {40, "B5", 2},
                        {42, "G5", 2}, {44, "E5", 4}, {48, "A5", 12}, {60, "G5", 2}, {62, "E5", 2}};

enum class Drums { None, Hats, Four, Groove, HalfTime, Drive, Calm };
enum class BassLine { None, Long, Eighths, Sixteenths, Half };

// Position 6: the scroller, which begins within position 5 once the credits
// have dissolved, has the song to itself from here.
constexpr int ScrollerRow = MusicTimeAt(PositionOf(CreditsFrom) + 1, 0);

// Dense rows under the cues that need their moments on screen, sparse rows
// where a scene needs its rows to pass quickly: the scenes' lengths at 70
// frames a second are in the comments (a beat is 34 frames).
const std::vector<SongPace> Paces = {
    {0, 2},            // disc: 4 bars, 546 frames
    {448, 4},          // title: 9 bars to position 5, 1229 frames; the hit on a beat of its own
    {ScrollerRow, 2},  // the credits, then the scroller
    {800, 1},
    {SpriteEnterAt, 4},  // the sprite comes in on three beats
    {SpriteDim3At, 2},
    {1216, 1},
    {SpriteLeaveAt, 2},  // the sprite slides out
    {1408, 1},
    {BoyLeaveFrom, 2},  // the boy leaves; the scroller has run 1533 frames at its end
    {1568, 1},
    {ScrollerEndFrom, 2},  // radial blur: 4 bars, 546 frames
    {1856, 1},
    {BlurEndFrom, 2},  // rings: 6 bars, 820 frames (the swing in and two turns)
    {2224, 1},
    {RingsEndFrom, 2},  // polyhedron: 18 beats, 615 frames (its way across the screen)
    {2400, 1},
    {MorphEndFrom, 4},  // the end
};

constexpr int SongRowCount = SongOrders * SongRows;

int RowsPerStep(int speed) { return 4 / speed; }

// The step at which a row of the song begins.
int StepAtRow(int row) {
  int step = 0;
  for (std::size_t i = 0; i < Paces.size(); ++i) {
    const int first = Paces[i].FirstRow;
    const int next = i + 1 < Paces.size() ? Paces[i + 1].FirstRow : SongRowCount;
    if (row <= first) break;
    step += ((row < next ? row : next) - first) / RowsPerStep(Paces[i].Speed);
  }
  return step;
}

// The row on which a step falls.
int RowAtStep(int step) {
  int at = 0;
  for (std::size_t i = 0; i < Paces.size(); ++i) {
    const int first = Paces[i].FirstRow;
    const int next = i + 1 < Paces.size() ? Paces[i + 1].FirstRow : SongRowCount;
    const int k = RowsPerStep(Paces[i].Speed);
    const int steps = (next - first) / k;
    if (step < at + steps || i + 1 == Paces.size()) return first + (step - at) * k;
    at += steps;
  }
  return 0;
}

// All 24 patterns as one run of rows.
class CGrid {
 public:
  CGrid() {
    for (int i = 0; i < SongOrders; ++i) patterns_.emplace_back(SongRows, ChannelCount);
  }
  XmCell& At(int row, int ch) {
    return patterns_[static_cast<std::size_t>(row / SongRows)].At(row % SongRows, ch);
  }
  std::vector<XmPattern>& Patterns() { return patterns_; }

 private:
  std::vector<XmPattern> patterns_;
};

// Writes one section in its own steps, 0 to Steps - 1.
class CWriter {
 public:
  CWriter(CGrid& g, int firstStep, int steps) : g_(g), first_(firstStep), steps_(steps) {}

  int Steps() const { return steps_; }
  // The step of this section on which a row of the song falls.
  int StepOf(int songRow) const { return StepAtRow(songRow) - first_; }

  void Put(int row, int ch, int note, int instrument, int volume, int effect = 0, int param = 0) {
    if (row < 0 || row >= steps_) return;
    XmCell& c = Cell(row, ch);
    c.Note = static_cast<std::uint8_t>(note);
    c.Instrument = static_cast<std::uint8_t>(note == XmKeyOff ? 0 : instrument);
    c.Volume = volume >= 0 ? XmVolume(volume) : 0;
    c.Effect = static_cast<std::uint8_t>(effect);
    c.Param = static_cast<std::uint8_t>(param);
  }
  void Off(int row, int ch) {
    if (row >= 0 && row < steps_ && Cell(row, ch).Note == 0) Put(row, ch, XmKeyOff, 0, -1);
  }
  void Hit(int row, int ch, int instrument, int volume) {
    Put(row, ch, N("C4"), instrument, volume);
  }

  void DrumPart(Drums style, int from, int to) {
    for (int row = from; row < to; ++row) {
      const int inBar = row % Bar;
      const bool beat = inBar % 8 == 0;
      switch (style) {
        case Drums::None:
          break;
        case Drums::Hats:  // quiet eighths that grow towards `to`
          if (row % 4 == 0)
            Hit(row, Hat, InClosedHat, 8 + (row - from) * 22 / (to - from) + (beat ? 0 : 6));
          break;
        case Drums::Four:
          if (beat) Hit(row, Kick, InKick, 64);
          if (row % 8 == 4)
            Hit(row, Hat, InClosedHat, 34);
          else if (row % 2 == 0)
            Hit(row, Hat, InClosedHat, 14);
          break;
        case Drums::Groove:
          if (beat || inBar == 30) Hit(row, Kick, InKick, inBar == 30 ? 44 : 64);
          if (inBar == 8 || inBar == 24) Hit(row, Snare, InSnare, 56);
          if (row % 8 == 4)
            Hit(row, Hat, InOpenHat, 26);
          else if (row % 2 == 0)
            Hit(row, Hat, InClosedHat, beat ? 30 : 18);
          break;
        case Drums::HalfTime:
          if (inBar == 0 || inBar == 20) Hit(row, Kick, InKick, 64);
          if (inBar == 16) Hit(row, Snare, InSnare, 58);
          if (row % 4 == 0) Hit(row, Hat, InClosedHat, row % 8 == 4 ? 30 : 20);
          break;
        case Drums::Drive:
          if (beat || inBar == 14 || inBar == 30) Hit(row, Kick, InKick, beat ? 64 : 48);
          if (inBar == 8 || inBar == 24) Hit(row, Snare, InSnare, 60);
          if (inBar == 28 && (row / Bar) % 2 == 1) Hit(row, Snare, InSnare, 36);
          if (row % 8 == 4)
            Hit(row, Hat, InOpenHat, 30);
          else if (row % 2 == 0)
            Hit(row, Hat, InClosedHat, 22 + (row % 4 == 0 ? 8 : 0));
          break;
        case Drums::Calm:
          if (inBar == 0 || inBar == 16) Hit(row, Kick, InKick, 40);
          if (row % 8 == 4) Hit(row, Hat, InClosedHat, 14);
          break;
      }
    }
  }

  // A snare roll that thickens and grows louder towards `to`.
  void Roll(int from, int to) {
    for (int row = from; row < to; ++row) {
      const int left = to - row;
      const int every = left > 24 ? 4 : (left > 8 ? 2 : 1);
      if ((row - from) % every == 0) Hit(row, Snare, InSnare, 20 + (row - from) * 44 / (to - from));
    }
  }

  void BassPart(const Progression& prog, BassLine style, int from, int to) {
    for (int row = from; row < to; ++row) {
      const Chord c = ChordOf(prog[static_cast<std::size_t>(row / Bar) % 4]);
      const int root = BassRoot(c);
      const int inBar = row % Bar;
      switch (style) {
        case BassLine::None:
          break;
        case BassLine::Long:
          if (inBar == 0) Put(row, Bass, root, InBass, 50);
          if (inBar == Bar - 2) Off(row, Bass);
          break;
        case BassLine::Eighths:
          if (inBar % 4 == 0) {
            static const int shape[8] = {0, 0, 12, 0, 7, 0, 12, 10};
            const int k = inBar / 4;
            Put(row, Bass, root + (k == 7 ? 12 : shape[k]), InBass, k % 2 == 0 ? 52 : 40);
          }
          if (inBar % 4 == 3) Off(row, Bass);
          break;
        case BassLine::Sixteenths:
          if (inBar % 2 == 0)
            Put(row, Bass, root + ((inBar / 2) % 4 == 2 ? 12 : 0), InBass,
                inBar % 8 == 0 ? 56 : 40);
          break;
        case BassLine::Half:
          if (inBar == 0 || inBar == 16) Put(row, Bass, root, InBass, 52);
          if (inBar == 28) Put(row, Bass, root + 12, InBass, 40);
          if (inBar == 12 || inBar == 26) Off(row, Bass);
          break;
      }
    }
  }

  // Sustained chords, a new one at each change of harmony.
  void PadPart(const Progression& prog, int from, int to, int volume) {
    std::string previous;
    for (int row = from; row < to; ++row) {
      if (row % Bar != 0 && row != from) continue;
      const std::string& name = prog[static_cast<std::size_t>(row / Bar) % 4];
      if (name == previous) continue;
      previous = name;
      const Chord c = ChordOf(name);
      Put(row, Pad1, c.Root, InPad, volume);
      Put(row, Pad2, Third(c), InPad, volume);
      Put(row, Pad3, Fifth(c), InPad, volume);
    }
  }

  // Chord tones an octave above the pad, rising and falling.
  void BellPart(const Progression& prog, int from, int to, int every, int volume) {
    static const int order[8] = {0, 1, 2, 3, 2, 1, 3, 1};
    for (int row = from; row < to; ++row) {
      if (row % every != 0) continue;
      const Chord c = ChordOf(prog[static_cast<std::size_t>(row / Bar) % 4]);
      const int tones[4] = {c.Root + 12, Third(c) + 12, Fifth(c) + 12, c.Root + 24};
      const int k = order[(row / every) % 8];
      Put(row, Bell, tones[k], InBell, volume - (k == 0 ? 0 : 6));
    }
  }

  // A melody of four bars starting at `origin`, with an echo three steps
  // behind on its own channel; only the notes from `from` to `to` are played.
  void LeadPart(const Melody& m, int transpose, int from, int to, int volume, int origin = 0) {
    for (const MelodyNote& n : m) {
      const int row = origin + n.StepIndex * Step;
      if (row < from || row >= to) continue;
      Put(row, Lead, N(n.Note) + transpose, InLead, volume);
      Put(row + 3, Echo, N(n.Note) + transpose, InLead, volume * 4 / 10);
      const int end = row + n.Length * Step;
      if (end < steps_) {
        Off(end - 1, Lead);
        Off(end + 2, Echo);
      }
    }
  }

  void CrashAt(int row, int volume = 56) { Hit(row, Crash, InCrash, volume); }
  void RiserAt(int row, int volume = 48) { Hit(row, Fx, InRiser, volume); }

  // Everything at once on one step, for the show's accents.
  void Stab(int row, const Chord& c, int volume) {
    CrashAt(row, 64);
    Hit(row, Kick, InKick, 64);
    Hit(row, Snare, InSnare, 60);
    Put(row, Bass, BassRoot(c), InBass, 60);
    Put(row, Pad1, c.Root, InPad, volume);
    Put(row, Pad2, Third(c), InPad, volume);
    Put(row, Pad3, Fifth(c) + 12, InPad, volume);
  }

  // Cuts every tonal voice and the drums' tails at a step.
  void Silence(int row) {
    for (int ch : {Bass, Pad1, Pad2, Pad3, Lead, Echo, Bell}) Off(row, ch);
  }

 private:
  XmCell& Cell(int row, int ch) { return g_.At(RowAtStep(first_ + row), ch); }

  CGrid& g_;
  int first_;
  int steps_;
};

// The sections in song order, each from the row of its cue; the comments
// give the scene and the cues that fall in it.
enum class Part {
  Intro,
  TitleEntry,
  TitleHit,
  TitleFull,
  Credits,
  Scroller,
  SpriteStays,
  SpriteLeaves,
  BoyLeaves,
  Blur,
  Rings,
  Polyhedron,
  Ending
};
struct SectionStart {
  Part What;
  int FirstRow;
};
const SectionStart Sections[] = {
    {Part::Intro, 0},
    {Part::TitleEntry, TitleInFrom},
    {Part::TitleHit, MusicTimeAt(TitlePulseAt)},
    {Part::TitleFull, TitleFullFrom},
    {Part::Credits, CreditsFrom},
    {Part::Scroller, ScrollerRow},
    {Part::SpriteStays, SpriteDim3At},
    {Part::SpriteLeaves, SpriteLeaveAt},
    {Part::BoyLeaves, BoyLeaveFrom},
    {Part::Blur, ScrollerEndFrom},
    {Part::Rings, BlurEndFrom},
    {Part::Polyhedron, RingsEndFrom},
    {Part::Ending, MorphEndFrom},
};

void Compose(Part part, CWriter& w) {
  const int all = w.Steps();
  switch (part) {
    case Part::Intro:  // under the disc: the pad, bells, then the bass, hats and a riser into the
                       // title
      w.PadPart(Dawn, 0, all, 52);
      w.BellPart(Dawn, 16, 64, 8, 30);
      w.BellPart(Dawn, 64, all, 4, 28);
      w.BassPart(Dawn, BassLine::Long, 64, all);
      w.DrumPart(Drums::Hats, 64, all);
      w.RiserAt(64);
      break;
    case Part::TitleEntry:  // the title comes in: the beat starts, a roll into the hit
      w.CrashAt(0);
      w.DrumPart(Drums::Four, 0, 64);
      w.DrumPart(Drums::Groove, 64, 120);
      w.Roll(120, all);
      w.BassPart(Theme, BassLine::Eighths, 0, all);
      w.PadPart(Theme, 0, all, 40);
      w.BellPart(Theme, 0, all, 8, 20);
      break;
    case Part::TitleHit: {  // the hit on the pulse, a breath, then a held chord from the hold
      const int hold = w.StepOf(MusicTimeAt(TitleHoldFrom));
      w.Stab(0, ChordOf("G"), 60);
      w.Silence(4);
      w.PadPart(Home, hold, all, 44);
      w.Put(hold, Lead, N("E5"), InLead, 40);
      w.Put(hold, Bass, N("A2"), InBass, 50);
      w.CrashAt(hold, 36);
      break;
    }
    case Part::TitleFull:  // the title stands: full groove and the theme
      w.CrashAt(0);
      w.DrumPart(Drums::Groove, 0, all);
      w.BassPart(Theme, BassLine::Eighths, 0, all);
      w.PadPart(Theme, 0, all, 38);
      w.LeadPart(MelodyA, 0, 0, 64, 46);
      w.BellPart(Theme, 64, all, 4, 22);
      break;
    case Part::Credits:  // new harmony, half time
      w.CrashAt(0);
      w.Silence(0);
      w.DrumPart(Drums::HalfTime, 0, all);
      w.BassPart(Lift, BassLine::Half, 0, all);
      w.PadPart(Lift, 0, all, 42);
      w.BellPart(Lift, 0, all, 4, 22);
      w.LeadPart(MelodyB, 0, 64, all, 42);
      break;
    case Part::Scroller: {  // the sprite slides in and dips twice; its third dip opens the next
                            // section
      const int enter = w.StepOf(SpriteEnterAt);
      w.CrashAt(0, 40);
      w.DrumPart(Drums::Groove, 0, enter);
      w.BassPart(Lift, BassLine::Eighths, 0, enter);
      w.PadPart(Lift, 0, enter, 36);
      w.LeadPart(MelodyB, 0, 0, enter, 46);
      w.Stab(enter, ChordOf("Am"), 56);
      w.Stab(w.StepOf(SpriteDim1At), ChordOf("G"), 50);
      w.Stab(w.StepOf(SpriteDim2At), ChordOf("F"), 46);
      w.Roll(116, all);
      w.Silence(120);
      break;
    }
    case Part::SpriteStays:  // the theme an octave up, a build to the sprite's exit
      w.CrashAt(0);
      w.RiserAt(0, 40);
      w.DrumPart(Drums::Groove, 0, 32);
      w.Roll(32, all);
      w.BassPart(Theme, BassLine::Eighths, 0, all);
      w.PadPart(Theme, 0, all, 36);
      w.LeadPart(MelodyA, 12, 0, all, 42);
      break;
    case Part::SpriteLeaves:
      w.CrashAt(0, 60);
      w.DrumPart(Drums::Drive, 0, all);
      w.BassPart(Turn, BassLine::Eighths, 0, all);
      w.PadPart(Turn, 0, all, 38);
      w.LeadPart(MelodyC, 0, 0, all, 46);
      break;
    case Part::BoyLeaves:  // a breakdown that builds into the blur
      w.CrashAt(0, 48);
      w.Silence(0);
      w.PadPart(Dawn, 0, all, 44);
      w.Put(0, Bass, N("A2"), InBass, 50);
      w.BellPart(Dawn, 0, 16, 2, 26);
      w.Roll(8, all);
      break;
    case Part::Blur:  // driving, a roll into the rings
      w.DrumPart(Drums::Drive, 0, 112);
      w.Roll(112, all);
      w.BassPart(Theme, BassLine::Sixteenths, 0, all);
      w.PadPart(Theme, 0, all, 34);
      w.LeadPart(MelodyA, 0, 0, all, 48);
      w.BellPart(Theme, 0, all, 2, 18);
      w.Stab(0, ChordOf("Am"), 50);
      break;
    case Part::Rings:  // four bars of the turn, two of the lift that lead to the polyhedron
      w.CrashAt(0);
      w.DrumPart(Drums::Groove, 0, 184);
      w.Roll(184, all);
      w.BassPart(Turn, BassLine::Eighths, 0, 128);
      w.PadPart(Turn, 0, 128, 38);
      w.LeadPart(MelodyC, 0, 0, 128, 46);
      w.BellPart(Turn, 64, 128, 4, 20);
      w.CrashAt(128, 44);
      w.BassPart(Lift, BassLine::Eighths, 128, all);
      w.PadPart(Lift, 128, all, 36);
      w.LeadPart(MelodyB, 0, 128, all, 44, 128);
      break;
    case Part::Polyhedron:  // calm, and a turn on G into the last chord
      w.Silence(0);
      w.CrashAt(0, 60);
      w.DrumPart(Drums::Calm, 0, 128);
      w.BassPart(Dawn, BassLine::Long, 0, 128);
      w.PadPart(Dawn, 0, 128, 42);
      w.BellPart(Dawn, 4, 128, 4, 24);
      w.PadPart(Pivot, 128, all, 40);
      w.Put(128, Bass, N("G2"), InBass, 50);
      w.Roll(128, all);
      break;
    case Part::Ending:  // one last chord that dies away while the end picture fades
      w.Stab(0, ChordOf("Am"), 56);
      w.Put(0, Lead, N("A5"), InLead, 44);
      w.Put(0, Bell, N("A5"), InBell, 40);
      w.Silence(64);
      break;
  }
}

}  // namespace

const std::vector<SongPace>& SongPaces() { return Paces; }

XmModule ComposeSong() {
  CGrid grid;
  const std::size_t count = std::size(Sections);
  for (std::size_t i = 0; i < count; ++i) {
    const int first = StepAtRow(Sections[i].FirstRow);
    const int next = StepAtRow(i + 1 < count ? Sections[i + 1].FirstRow : SongRowCount);
    CWriter w(grid, first, next - first);
    Compose(Sections[i].What, w);
  }
  // The pace on the first row of each stretch; row 0 sets it again for the
  // song's loop back to the start.
  for (const SongPace& pace : Paces) {
    XmCell& c = grid.At(pace.FirstRow, Kick);
    c.Effect = 0x0F;
    c.Param = static_cast<std::uint8_t>(pace.Speed);
  }

  XmModule m;
  m.Name = "zolvi";
  m.Channels = ChannelCount;
  m.Speed = Paces.front().Speed;
  m.Tempo = SongTempo;
  m.Restart = 0;
  for (int i = 0; i < SongOrders; ++i) m.Orders.push_back(static_cast<std::uint8_t>(i));
  m.Patterns = std::move(grid.Patterns());
  m.Instruments = {MakeKick(), MakeSnare(), MakeClosedHat(), MakeOpenHat(), MakeCrash(),
                   MakeBass(), MakePad(),   MakeLead(),      MakeBell(),    MakeRiser()};
  // Spread the voices a little across the stereo field.
  m.Instruments[InOpenHat - 1].Sample.Panning = 150;
  m.Instruments[InClosedHat - 1].Sample.Panning = 150;
  m.Instruments[InBell - 1].Sample.Panning = 90;
  m.Instruments[InLead - 1].Sample.Panning = 140;
  return m;
}

}  // namespace datagen
