/*
 * Makes the form's two fonts for a DPI by asking Windows for one, checking what it really gave,
 * and asking again when that does not do. The text area's font is measured and shrunk towards the
 * grid cell; the controls' font is tested for the glyphs of the texts it must show. Both checks
 * borrow a screen device context just for their own duration.
 */
#include "platform/win32/fonts.h"

#include <algorithm>
#include <vector>

#include "platform/desktop_runtime.h"
#include "platform/win32/win32_text.h"

namespace penmap::platform {
namespace {

// A device context of the screen, given back when it goes.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

std::wstring face_of(const FontRequest& request) { return utf8_to_utf16(request.face); }

FontCell measure(HFONT font) {
  ScreenDc dc;
  const HGDIOBJ old = SelectObject(dc.get(), font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  SIZE zero{};
  GetTextExtentPoint32W(dc.get(), L"0", 1, &zero);
  // A font must not be deleted while a device context still holds it, and make_text_font may
  // replace this one right after measuring.
  SelectObject(dc.get(), old);
  return {static_cast<int>(zero.cx), static_cast<int>(metrics.tmHeight)};
}

// True when the font has a glyph for every character of text.
bool shows(HFONT font, const std::wstring& text) {
  if (text.empty()) return true;
  ScreenDc dc;
  const HGDIOBJ old = SelectObject(dc.get(), font);
  std::vector<WORD> glyphs(text.size());
  const DWORD n = GetGlyphIndicesW(dc.get(), text.c_str(), static_cast<int>(text.size()),
                                   glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc.get(), old);
  // The flag marks each missing glyph with 0xffff, so a single such entry fails the font.
  return n != GDI_ERROR && std::find(glyphs.begin(), glyphs.end(), 0xffff) == glyphs.end();
}

}  // namespace

UniqueFont make_text_font(const FontRequest& request, int dpi, FontCell* fitted) {
  const std::wstring face = face_of(request);
  const int row = scaled(DesktopRuntime::kRowHeight, dpi);
  const int cell = scaled(DesktopRuntime::kCellWidth, dpi);
  const BYTE charset = request.shift_jis ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
  auto create = [&](int height, int width) {
    return UniqueFont(CreateFontW(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  FIXED_PITCH | FF_MODERN, face.c_str()));
  };
  const int wanted = request.height_px > 0 ? scaled(request.height_px, dpi) : row;
  UniqueFont font = create(wanted, 0);
  FontCell got = measure(font.get());
  if (got.width > cell) {
    font = create(wanted, cell);
    got = measure(font.get());
  }
  // Lowers the height pixel by pixel, from 19 when 20 was wanted, and forces the width only if the
  // font measured last was too wide. It stops after height 6, so fitted may still exceed the cell
  // or the row.
  for (int height = wanted - 1; (got.width > cell || got.height > row) && height >= 6; --height) {
    font = create(height, got.width > cell ? cell : 0);
    got = measure(font.get());
  }
  *fitted = got;
  return font;
}

UniqueFont make_control_font(const FontRequest& request, int dpi, const std::wstring& texts) {
  const std::wstring face = face_of(request);
  // A negative height asks for the character height without internal leading, the way point sizes
  // count: 9 points at 96 DPI give -12.
  const int height =
      request.height_px > 0 ? -scaled(request.height_px, dpi) : -MulDiv(request.points, dpi, 72);
  auto create = [&](BYTE charset) {
    return UniqueFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  };
  UniqueFont font = create(request.shift_jis ? SHIFTJIS_CHARSET : DEFAULT_CHARSET);
  // Tried once: the second font is returned without another look at its glyphs.
  if (!request.shift_jis && !shows(font.get(), texts)) font = create(SHIFTJIS_CHARSET);
  return font;
}

}  // namespace penmap::platform
