#pragma once
// The shared interface art: pop-up frames, the soft-key bar, the wait spinner. Placeholder
// shapes until the real art is packaged.
#include <string>

namespace kvo {

class mGraphics;
class mFont;
class Command;
struct Fonts;

namespace Paint {

void paintPopUp(mGraphics& g, int x, int y, int w, int h, bool pressed = false);
// The three command captions along the bottom of the canvas (slots of mScreen).
void paintTabSoft(mGraphics& g, const Fonts& fonts, int canvasW, int canvasH, int cmdW,
                  int cmdH, const Command* left, const Command* center, const Command* right);
// A command drawn at its own position.
void paintCommand(mGraphics& g, const Fonts& fonts, const Command& cmd);
// The spinning star of the wait forms; `tick` turns it.
void paintShukiren(mGraphics& g, int x, int y, int tick);

}  // namespace Paint
}  // namespace kvo
