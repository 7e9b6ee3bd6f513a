#include "driver/scenes/RadialBlurScene.h"

#include <cstring>

#include "driver/Buffers.h"
#include "driver/PictureSizes.h"
#include "driver/scenes/SceneMath.h"
#include "effects/Compositing.h"

RadialBlurVariables RadialBlurState;

namespace {
// The panel stands at the right edge.
constexpr int PanelX = ScreenWidth - PanelSize.Width;
}  // namespace

int PanelLevel(int panelStep) { return TruncToInt(SinDegrees(panelStep) * 31.0); }

void StartRadialBlurScene() {
  RadialBlurState = RadialBlurVariables{};
  std::memset(PanelAlpha, 31, PanelSize.Bytes<std::uint8_t>());
}

void DrawRadialBlurFrame() {
  RadialBlurVariables& v = RadialBlurState;
  const Extended t = v.BlurTime;
  const int centreX = TruncToInt(40.0 * SinRadians(1.126 * t) + 80.0);
  const int centreY = TruncToInt(70.0 * SinRadians(t) + 100.0);
  // Only the top-left 200x200 block of the window is blurred; the rest keeps
  // what it held and is shown as well.
  RadialBlur(WidePicture, WidePictureSize.Width, WideWindow, FrameSize.Width, centreX, centreY);
  for (int i = 0; i < FramePixels; ++i) OutputFrame[i] = Pixel32To16(WideWindow[i]);
  BlendPicture(OutputFrame, PanelPicture, PanelAlpha, OutputFrame, PanelX, 0, PanelSize.Width,
               PanelSize.Height, LowByte(PanelLevel(v.PanelStep)));
  if (v.PanelStep < 31) v.PanelStep += 1;
  if (v.PanelStep >= 31) v.PanelStep = 31;
}

// CueBlurEnd and the key are the runner's tests at the foot.
void AdvanceRadialBlur() { RadialBlurState.BlurTime += 0.1; }
