#pragma once
// Scene 8: the wide picture blurred towards a wandering centre, converted to
// 16-bit pixels, with the panel picture blended in at the right edge.
#include "images/Pixel.h"

struct RadialBlurVariables {
  float BlurTime = 0.0f;  // radians of the centre's two sine curves
  int PanelStep = 0;      // degrees; the panel's strength rises with it
};
extern RadialBlurVariables RadialBlurState;

// The top 5 bits of red, 6 of green and 5 of blue.
constexpr Pixel16 Pixel32To16(Pixel32 p) {
  return static_cast<Pixel16>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}

// The panel's blend strength at a step: 0, 0, 1, 1, 2, ... up to 15 at 31.
int PanelLevel(int panelStep);

void StartRadialBlurScene();
void DrawRadialBlurFrame();
void AdvanceRadialBlur();
