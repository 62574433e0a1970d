#include "text/MyKeyMap.h"

#include <SDL2/SDL_keycode.h>

#include <unordered_map>

namespace kvo {
namespace {

std::unordered_map<int32_t, int32_t> buildTable() {
  std::unordered_map<int32_t, int32_t> h;
  for (int32_t c = 'a'; c <= 'z'; ++c) h[c] = c;  // SDLK_a.. are the lower-case codes
  for (int32_t c = '0'; c <= '9'; ++c) h[c] = c;
  h[SDLK_SPACE] = 32;
  h[SDLK_COMMA] = 44;
  h[SDLK_MINUS] = 45;
  h[SDLK_PERIOD] = 46;
  h[SDLK_AT] = 64;
  h[SDLK_UP] = -1;
  h[SDLK_DOWN] = -2;
  h[SDLK_LEFT] = -3;
  h[SDLK_RIGHT] = -4;
  h[SDLK_RETURN] = -5;
  h[SDLK_KP_ENTER] = -5;
  h[SDLK_BACKSPACE] = -8;
  h[SDLK_F1] = -21;
  h[SDLK_F2] = -22;
  h[SDLK_F3] = -23;
  h[SDLK_EQUALS] = -25;
  h[SDLK_TAB] = -26;
  // "*" (the potion key) has no key of its own on a keyboard: the number pad's gives it.
  h[SDLK_KP_MULTIPLY] = '*';
  h[SDLK_ASTERISK] = '*';
  h[SDLK_ESCAPE] = MyKeyMap::ESCAPE;
  return h;
}

}  // namespace

int32_t MyKeyMap::map(int32_t sdlKey) {
  static const std::unordered_map<int32_t, int32_t> h = buildTable();
  auto it = h.find(sdlKey);
  return it == h.end() ? 0 : it->second;
}

}  // namespace kvo
