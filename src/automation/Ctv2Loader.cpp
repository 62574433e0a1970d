/*
 * Draws characters whose body has an animated sprite sheet. Paint looks the body up in the
 * manifest, asks the server for a missing sheet and returns false until it has something to draw.
 * OnImageArrived stores the sheet, scaledSheet enlarges it, and cellFor turns the character's
 * frame number and the game tick into a row and column. The grid size comes from the end of the
 * sheet's name, so the names are part of the data format.
 */
#include "automation/Ctv2Loader.h"

#include <charconv>

#include "platform/DrawCommand.h"
#include "platform/base/mSystem.h"
#include "platform/mGraphics.h"
#include "protocol/Service.h"
#include "world/Char.h"

namespace kvo {

namespace {

// Pairs of row and frame count, in slot order: in the 6x4 layout row 0 has 4 frames and row 1 has
// 6.
const Ctv2Loader::Layout CHUAN_6X4 = {{0, 4}, {1, 6}, {2, 4}, {3, 6}};
const Ctv2Loader::Layout CHUAN_6X8 = {{0, 4}, {1, 6}, {2, 4}, {3, 6}, {4, 4}, {5, 2}, {6, 2}, {7, 6}};
// Indexes into the array slots() returns, so the order here and there must match.
enum SlotName { A, B, C, D, E, F, G, H };

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Accepts only a number above 0 that fills the whole text: "6" passes, while "", "0" and "6a" do
// not.
std::optional<int32_t> wholeNumber(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// Column of a slot: cycling by k over its frames (t / k itself with no frames).
int32_t cycling(int64_t t, int32_t k, int32_t frames) {
  // With k = 3 and 6 frames, tick 10 gives step 3 and column 3; tick 20 gives step 6, which wraps
  // to column 0.
  const int64_t step = t / k;
  return static_cast<int32_t>(frames == 0 ? step : step % frames);
}

}  // namespace

// The keys are compared with Char::body in Paint; the names end in columns x rows, which sheetSize
// reads.
std::map<int32_t, std::string> Ctv2Loader::builtinManifest() {
  return {{468, "ctv2_nu_ninja_6x8"}, {469, "ctv2_lao_tieu_6x4"}};
}

// No shipped sheet needs a layout of its own yet; the entry shows the form (rows 0 to 3 with
// their frame counts) for a sheet the server may add.
std::map<std::string, Ctv2Loader::Layout> Ctv2Loader::builtinRowMap() {
  return {{"ctv2_rong_lua_8x4", {{0, 8}, {1, 8}, {2, 4}, {3, 8}}}};
}

Ctv2Loader::Ctv2Loader(Service& service, std::function<int64_t()> gameTick, std::map<int32_t, std::string> manifest,
                       std::map<std::string, Layout> rowMap)
    : service_(service), gameTick_(std::move(gameTick)), manifest_(std::move(manifest)), rowMap_(std::move(rowMap)) {}

// Missing or empty images and names that do not start with PREFIX are ignored, so other images may
// pass through here.
void Ctv2Loader::OnImageArrived(const std::string& name, const std::optional<Image>& img) {
  if (!img || img->empty() || name.rfind(PREFIX, 0) != 0) return;
  cache_.insert_or_assign(name, *img);
  mSystem::log("[CTv2] Da nhan sprite sheet: " + name + " " + std::to_string(img->getWidth()) + "x" +
               std::to_string(img->getHeight()));
}

// "ctv2_nu_ninja_6x8" is cut after its last "_", and "6x8" gives 6 columns and 8 rows.
std::optional<std::pair<int32_t, int32_t>> Ctv2Loader::sheetSize(const std::string& name) {
  const size_t last = name.rfind('_');
  if (last == std::string::npos) return std::nullopt;
  const std::string_view tail = std::string_view(name).substr(last + 1);
  const size_t x = tail.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto columns = wholeNumber(tail.substr(0, x)), rows = wholeNumber(tail.substr(x + 1));
  if (!columns || !rows) return std::nullopt;
  return std::pair{*columns, *rows};
}

std::optional<Image> Ctv2Loader::ScaleTexture(const Image& src, int32_t w, int32_t h) { return src.scaled(w, h); }

const Image* Ctv2Loader::scaledSheet(const std::string& name, int32_t zoom) {
  if (const auto done = scaled_.find(name); done != scaled_.end()) return &done->second;
  const auto size = sheetSize(name);
  if (!size) {
    // badNames_ limits the warning to once per name; Paint would otherwise repeat it on every
    // draw.
    if (badNames_.insert(name).second) mSystem::warn("[CTv2] Ten sprite sheet khong co kich thuoc CxR: " + name);
    return nullptr;
  }
  // Computed in 64 bits and compared with MAX_CANH before narrowing, so large numbers in a name
  // cannot wrap into a size that looks valid.
  const int64_t w = int64_t{size->first} * KHUNG_CAO * zoom, h = int64_t{size->second} * KHUNG_CAO * zoom;
  std::optional<Image> sheet;
  // cache_.at throws for an unknown name, so the sheet must have arrived; Paint checks cached()
  // first.
  if (w <= Image::MAX_CANH && h <= Image::MAX_CANH) sheet = ScaleTexture(cache_.at(name), static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (!sheet) {
    if (badNames_.insert(name).second) mSystem::warn("[CTv2] Khong scale duoc sprite sheet: " + name);
    return nullptr;
  }
  mSystem::log("[CTv2] Da scale sheet " + name + " cho zoom " + std::to_string(zoom));
  return &scaled_.emplace(name, std::move(*sheet)).first->second;
}

std::array<Ctv2Loader::Slot, 8> Ctv2Loader::slots(const std::string& name, int32_t columns, int32_t rows) const {
  // A sheet with fewer rows falls back to row 0. With 5 columns and 3 rows this gives p0 {0, 1},
  // p1 {1, 5}, p2 {2, 1} and p3 {0, 5}.
  Slot p0{0, 1}, p1{rows > 1 ? 1 : 0, columns}, p2{rows >= 3 ? 2 : 0, 1}, p3{rows >= 4 ? 3 : 0, columns};
  if (const auto own = rowMap_.find(name); own != rowMap_.end() && own->second.size() >= 4) {
    p0 = own->second[0];
    p1 = own->second[1];
    p2 = own->second[2];
    p3 = own->second[3];
  }
  if (endsWith(name, "_6x8")) return {CHUAN_6X8[0], CHUAN_6X8[1], CHUAN_6X8[2], CHUAN_6X8[3],
                                      CHUAN_6X8[4], CHUAN_6X8[5], CHUAN_6X8[6], CHUAN_6X8[7]};
  // Four rows fill eight slots by sharing: E uses p2, F and G use p0, and H uses p3. For a 6x4
  // sheet without its own row map, E, F and G thus have one frame and stand still.
  if (endsWith(name, "_6x4")) return {CHUAN_6X4[0], CHUAN_6X4[1], CHUAN_6X4[2], CHUAN_6X4[3], p2, p0, p0, p3};
  return {p0, p1, p2, p3, p2, p0, p0, p3};
}

// `cf` picks the slot and `k` is the number of ticks a column lasts. On a 6x8 sheet, cf 4 at tick
// 10 takes slot B {1, 6}: row 1, column 10 / 3 = 3.
Ctv2Loader::Cell Ctv2Loader::cellFor(const std::string& name, int32_t columns, int32_t rows, int32_t cf, int64_t t) const {
  const auto s = slots(name, columns, rows);
  auto cycle = [&](SlotName slot, int32_t k) { return Cell{s[slot].first, cycling(t, k, s[slot].second)}; };
  // Slots of one frame stand still.
  auto cycleIfMoving = [&](SlotName slot, int32_t k) {
    return s[slot].second >= 2 ? cycle(slot, k) : Cell{s[slot].first, 0};
  };
  if (cf >= 2 && cf <= 6) return cycle(B, 3);
  if (cf == 7) return cycleIfMoving(G, 8);
  if (cf == 8) return cycleIfMoving(E, 5);
  if (cf == 9 || cf == 10) return cycleIfMoving(C, 5);
  if (cf == 11 || (cf >= 13 && cf <= 21) || (cf >= 26 && cf <= 32)) return cycle(H, 3);
  if (cf == 23 || cf == 24) return cycle(D, 2);
  if (cf == 12 || cf == 22) return cycleIfMoving(F, 12);
  // Takes the values not matched above, such as 0, 1 and 25.
  return cycle(A, 12);
}

bool Ctv2Loader::Paint(mGraphics& g, const Char* c, int32_t cx, int32_t cy, int32_t /*cdir*/, int32_t cf,
                       int32_t transform) {
  if (!c) return false;
  const auto entry = manifest_.find(c->body);
  if (entry == manifest_.end()) return false;
  const std::string& name = entry->second;
  if (!cached(name)) {
    // insert() reports true only the first time, so the server gets one request per name however
    // many frames are painted before the image arrives.
    if (requested_.insert(name).second) {
      mSystem::log("[CTv2] Yeu cau tai sprite tu server: " + name);
      service_.getImgByName(name);
    }
    return false;
  }
  const int32_t zoom = std::max(1, g.zoomLevel);
  const Image* sheet = scaledSheet(name, zoom);
  if (!sheet) return false;
  // Has a value here: scaledSheet returns null for a name without a size, and Paint has then
  // already left.
  const auto size = sheetSize(name);
  const Cell cell = cellFor(name, size->first, size->second, cf, gameTick_ ? gameTick_() : 0);
  // The source cell and the target are given without the zoom factor. The anchor puts cx at the
  // middle of the sprite and cy + CHAN_Y at its bottom edge.
  g.drawRegion(*sheet, cell.column * KHUNG_CAO, cell.row * KHUNG_CAO, KHUNG_CAO, KHUNG_CAO, transform, cx, cy + CHAN_Y,
               Anchor::BOTTOM | Anchor::HCENTER);
  return true;
}

}  // namespace kvo
