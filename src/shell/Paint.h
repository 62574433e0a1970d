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
// A button's face (a shade darker than a frame, so it stands out in a dialog).
void paintButton(mGraphics& g, int x, int y, int w, int h, bool pressed = false);
// Left edge of a command-bar slot (0 left, 1 centre, 2 right): the side slots keep a margin
// from the canvas edges.
int softSlotX(int slot, int canvasW, int cmdW);
constexpr int SOFT_BAR_MARGIN = 4;
// The three command captions along the bottom of the canvas (slots of mScreen).
void paintTabSoft(mGraphics& g, const Fonts& fonts, int canvasW, int canvasH, int cmdW,
                  int cmdH, const Command* left, const Command* center, const Command* right);
// The gold border around what is chosen of a set (a race, a character, a menu entry).
void paintChosenBorder(mGraphics& g, int x, int y, int w, int h);
// A command drawn at its own position; `chosen` marks the one picked of a set.
void paintCommand(mGraphics& g, const Fonts& fonts, const Command& cmd, bool chosen = false);
// Lines of a caption split at "\n", each drawn centred at x, the first at y.
void paintCaptionLines(mGraphics& g, const mFont& font, const std::string& caption, int x, int y);
// The spinning star of the wait forms; `tick` turns it.
void paintShukiren(mGraphics& g, int x, int y, int tick);

}  // namespace Paint
}  // namespace kvo
