/*
 * Builds an XM module that clicks on every row and measures how late the click detector reports
 * those clicks. All orders repeat one pattern, so the spacing depends only on speed and tempo,
 * which ClickRowMs turns into a row length. ClickDetectionDelay plays the built bytes and checks
 * the clicks found against that length.
 */
#include "ClickModule.h"

#include <memory>

#include "XmWriter.h"
#include "driver/sound/ModulePlayer.h"
#include "support/CueTiming.h"

std::vector<unsigned char> BuildClickModule(const ClickModuleLayout& layout) {
  datagen::XmModule m;
  m.Name = "clicks";
  m.Channels = 2;
  m.Speed = layout.Speed;
  m.Tempo = layout.Tempo;
  m.Orders.assign(static_cast<std::size_t>(layout.Orders), 0);
  datagen::XmPattern pattern(layout.Rows, m.Channels);
  // The click on both channels, for a level well above the threshold.
  for (int row = 0; row < layout.Rows; ++row)
    for (int channel = 0; channel < 2; ++channel) {
      datagen::XmCell& c = pattern.At(row, channel);
      c.Note = 49;  // C-4: the sample at its own rate
      c.Instrument = 1;
      c.Volume = datagen::XmVolume(64);
    }
  m.Patterns.push_back(pattern);
  datagen::XmInstrument click;
  click.Name = "click";
  // Three milliseconds of a loud square at 8363 Hz, then nothing: it ends
  // long before the next row.
  for (int i = 0; i < 24; ++i)
    click.Sample.Data.push_back(static_cast<std::int16_t>(i % 8 < 4 ? 30000 : -30000));
  click.Sample.Name = "click";
  m.Instruments.push_back(click);
  const std::vector<std::uint8_t> bytes = datagen::WriteXm(m);
  return {bytes.begin(), bytes.end()};
}

double ClickRowMs(const ClickModuleLayout& layout) {
  return layout.Speed * 2500.0 / layout.Tempo;  // a tick lasts 2.5 / tempo seconds
}

// Returns the frame of the first click, row 0 being at frame 0, or -1 when loading fails, fewer
// than 19 clicks are found in the 20 rows, or one strays more than 2 frames.
int ClickDetectionDelay(const ClickModuleLayout& layout) {
  const std::vector<unsigned char> bytes = BuildClickModule(layout);
  std::unique_ptr<CModulePlayer> player;
  if (CModulePlayer::Load(bytes.data(), bytes.size(), player) != 0) return -1;
  player->Start(0, false);
  // At 48 frames a millisecond, speed 6 and tempo 125 give 120 ms, or 5760 frames.
  const double rowFrames = ClickRowMs(layout) * 48.0;
  std::vector<std::int16_t> audio(static_cast<std::size_t>(rowFrames * 20) * 2);
  player->Render(48000, static_cast<int>(audio.size() / 2), audio.data());
  const std::vector<std::int64_t> clicks = FindClicks(audio, ClickThreshold, ClickQuietFrames);
  if (clicks.size() < 19) return -1;
  const long long delay = clicks[0];
  for (std::size_t k = 0; k < clicks.size(); ++k) {
    // Multiplying before truncating keeps a fractional row length from adding up its error.
    const long long expected = static_cast<long long>(static_cast<double>(k) * rowFrames) + delay;
    if (clicks[k] < expected - 2 || clicks[k] > expected + 2) return -1;
  }
  return static_cast<int>(delay);
}
