#pragma once
// Scene 7: the left part of the boy picture slides in over white, a text
// scroller runs around a slanted ring over it, and on the music's cues the
// sprite slides in from the right, dips in strength and slides out again.

// 377 characters, lower-case letters and spaces, 46 spaces in front and 23
// behind.
extern const char ScrollText[];
constexpr int ScrollTextLength = 377;

struct ScrollerVariables {
  int SpriteX = 320;     // left edge of the sprite (off the right edge)
  int SpriteLevel = 31;  // blend level of the sprite
  int BoyAngle = 0;      // degrees, 0 to 90
  int SlideIn = 0;       // 1 while the sprite slides in
  int SlideOut = 0;      // 1 once the sprite slides out
  int ScrollOffset = 0;  // pixels
  int SlideAngle = 0;    // degrees; 0 whenever a slide starts
  int BoyWidth = 0;      // worked out at the start of every frame
  int BoyStart = 0;
};
extern ScrollerVariables Scroller;

void StartScrollerScene();
void DrawScrollerFrame();
void AdvanceScroller();
