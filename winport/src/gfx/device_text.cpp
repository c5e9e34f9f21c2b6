// Text of the raster device context: measuring, line breaking and drawing in
// a font found through fontconfig.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "winport/gfx/device_context.h"
#include "winport/base/text.h"

namespace winport {
namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// cairo and fontconfig keep the fonts they have opened for the process; they
// are handed back at exit so a leak checker sees a clean end.
void ReleaseFontCachesAtExit() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    std::atexit([] {
      cairo_debug_reset_static_data();
      FcFini();
    });
  });
}

void SelectFace(cairo_t* cr, const Font& font) {
  ReleaseFontCachesAtExit();
  cairo_select_font_face(cr, font.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         font.weight >= FW_BOLD ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// The character height (cairo's font size) of a font: -height when the
// height is negative; when it is positive, the one whose cell (ascent and
// descent, unrounded) is that height.
double CharacterHeight(const Font& font) {
  if (font.height <= 0) return -font.height;
  constexpr double kProbe = 1000;
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1), cairo_surface_destroy);
  ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
  SelectFace(cr.get(), font);
  cairo_set_font_size(cr.get(), kProbe);
  cairo_font_extents_t extents;
  cairo_font_extents(cr.get(), &extents);
  const double cell = extents.ascent + extents.descent;
  return cell > 0 ? font.height * kProbe / cell : font.height;
}

// Sets the font on a cairo context: whole-pixel glyphs without anti-aliasing,
// so a text's pixels are exactly the text colour.
void UseFont(cairo_t* cr, const Font& font, double character_height) {
  SelectFace(cr, font);
  cairo_set_font_size(cr, character_height);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Measures UTF-8 lines in one font.
class Measurer {
 public:
  explicit Measurer(const Font& font)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1), cairo_surface_destroy),
        cr_(cairo_create(surface_.get()), cairo_destroy),
        character_height_(CharacterHeight(font)) {
    UseFont(cr_.get(), font, character_height_);
    cairo_font_extents_t extents;
    cairo_font_extents(cr_.get(), &extents);
    ascent_ = static_cast<int>(std::ceil(extents.ascent));
    // Lines follow each other at the cell height: the one asked for, or the
    // font's own at a character height.
    line_height_ = font.height > 0 ? font.height : static_cast<int>(std::ceil(extents.height));
  }
  int Width(const std::string& utf8_line) {
    if (utf8_line.empty()) return 0;
    cairo_text_extents_t extents;
    cairo_text_extents(cr_.get(), utf8_line.c_str(), &extents);
    return static_cast<int>(std::ceil(extents.x_advance));
  }
  double character_height() const { return character_height_; }
  int ascent() const { return ascent_; }
  int line_height() const { return line_height_; }

 private:
  SurfacePtr surface_;
  ContextPtr cr_;
  double character_height_;
  int ascent_ = 0;
  int line_height_ = 0;
};

// Breaks one paragraph between words so that each line fits `width`; a word
// wider than that stands alone on its line.
void BreakWords(const std::string& paragraph, int width, Measurer& measurer, std::vector<std::string>& lines) {
  std::string line;
  std::size_t at = 0;
  while (at <= paragraph.size()) {
    std::size_t end = paragraph.find(' ', at);
    if (end == std::string::npos) end = paragraph.size();
    const std::string word = paragraph.substr(at, end - at);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && measurer.Width(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    at = end + 1;
  }
  lines.push_back(line);
}

std::vector<std::string> LayOut(std::string_view text, UINT format, int width, Measurer& measurer) {
  std::string all = utf8(text);
  std::erase(all, '\r');
  if (format & DT_EXPANDTABS) {
    for (std::size_t tab; (tab = all.find('\t')) != std::string::npos;) all.replace(tab, 1, 8, ' ');
  }
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    std::replace(all.begin(), all.end(), '\n', ' ');
    lines.push_back(all);
    return lines;
  }
  std::size_t at = 0;
  while (true) {
    const std::size_t end = all.find('\n', at);
    const std::string paragraph = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (format & DT_WORDBREAK) {
      BreakWords(paragraph, width, measurer, lines);
    } else {
      lines.push_back(paragraph);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

}  // namespace

Font DefaultGuiFont() { return Font{}; }

std::string FontFileOf(const Font& font) {
  ReleaseFontCachesAtExit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(font.face.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* family = nullptr;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      font.face == reinterpret_cast<const char*>(family) &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<const char*>(path);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

SIZE DeviceContext::GetTextExtent(std::string_view text) {
  Measurer measurer(font_);
  return {measurer.Width(utf8(text)), measurer.line_height()};
}

int DeviceContext::DrawText(std::string_view text, RECT& rect, UINT format) {
  Measurer measurer(font_);
  const std::vector<std::string> lines = LayOut(text, format, rect.Width(), measurer);
  const int line_height = measurer.line_height();
  const int height = line_height * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, measurer.Width(line));
    rect.right = rect.left + widest;
    rect.bottom = rect.top + height;
    return height;
  }
  int top = rect.top;
  if (target_.empty()) return height;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect.top + (rect.Height() - line_height) / 2;
    if (format & DT_BOTTOM) top = rect.bottom - line_height;
  }
  // Where the lines go, in logical coordinates.
  std::vector<POINT> starts;
  RECT ink{rect.left, top, rect.left, top + height};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int width = measurer.Width(lines[i]);
    int left = rect.left;
    if (format & DT_CENTER) left = rect.left + (rect.Width() - width) / 2;
    if (format & DT_RIGHT) left = rect.right - width;
    starts.push_back({left, top + static_cast<int>(i) * line_height});
    ink.left = std::min<LONG>(ink.left, left);
    ink.right = std::max<LONG>(ink.right, left + width);
    if (bk_mode_ == OPAQUE) {
      RECT box{left, starts.back().y, left + width, starts.back().y + line_height};
      if (!(format & DT_NOCLIP)) {
        box = {std::max(box.left, rect.left), std::max(box.top, rect.top), std::min(box.right, rect.right),
               std::min(box.bottom, rect.bottom)};
      }
      FillRect(box, bk_colour_);
    }
  }
  // The glyphs are drawn as a mask over the target pixels they can reach (a
  // glyph may overhang its advance by a little), then put through the clip in
  // the text colour.
  const int overhang = static_cast<int>(measurer.character_height()) / 2 + 1;
  RECT area{ink.left - overhang + origin_.x, ink.top + origin_.y, ink.right + overhang + origin_.x,
            ink.bottom + origin_.y};
  if (!(format & DT_NOCLIP)) {
    area = {std::max(area.left, rect.left + origin_.x), std::max(area.top, rect.top + origin_.y),
            std::min(area.right, rect.right + origin_.x), std::min(area.bottom, rect.bottom + origin_.y)};
  }
  area = {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, target_.width()),
          std::min<LONG>(area.bottom, target_.height())};
  if (area.Width() <= 0 || area.Height() <= 0) return height;
  SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, area.Width(), area.Height()), cairo_surface_destroy);
  ContextPtr cr(cairo_create(mask.get()), cairo_destroy);
  UseFont(cr.get(), font_, measurer.character_height());
  cairo_translate(cr.get(), origin_.x - area.left, origin_.y - area.top);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    cairo_move_to(cr.get(), starts[i].x, starts[i].y + measurer.ascent());
    cairo_show_text(cr.get(), lines[i].c_str());
  }
  cairo_surface_flush(mask.get());
  const unsigned char* data = cairo_image_surface_get_data(mask.get());
  const int stride = cairo_image_surface_get_stride(mask.get());
  const std::uint32_t word = PixelWord(text_colour_);
  for (int y = 0; y < area.Height(); ++y) {
    for (int x = 0; x < area.Width(); ++x) {
      if (data[y * stride + x] >= 128) Put(area.left + x, area.top + y, word);
    }
  }
  return height;
}

}  // namespace winport
