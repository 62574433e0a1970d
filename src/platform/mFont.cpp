/*
 * Measures and draws text in one style, handing size and weight to the font library and turning
 * the alignment into an anchor for mGraphics. Any align other than RIGHT or CENTER counts as LEFT.
 */
#include "platform/mFont.h"

#include "platform/DrawCommand.h"
#include "platform/FontLibrary.h"
#include "platform/mGraphics.h"

namespace kvo {

int mFont::getWidth(std::string_view text) const { return fonts_->textWidth(text, size_, bold_); }

int mFont::getHeight() const { return fonts_->lineHeight(size_, bold_); }

void mFont::drawString(mGraphics& g, std::string_view text, int x, int y, int align) const {
  int anchor = Anchor::TOP | Anchor::LEFT;
  if (align == RIGHT) anchor = Anchor::TOP | Anchor::RIGHT;
  if (align == CENTER) anchor = Anchor::TOP | Anchor::HCENTER;
  g.drawString(text, x, y, anchor, size_, bold_, rgb_);
}

}  // namespace kvo
