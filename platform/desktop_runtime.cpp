/*
 * Carries the event wait and the click handling that the desktop back ends share, next to pure
 * helpers for names and window positions. A click goes to the run-time through user_clicks and
 * sets woken_, which ends the wait in progress. While a handler runs, service_window keeps the
 * window alive instead, at a limited rate. A path chosen in a dialog is converted to code page 932
 * first and judged in that form.
 */
#include "platform/desktop_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "messages/desktop.h"
#include "messages/runtime.h"
#include "platform/cp932.h"
#include "platform/file_service.h"
#include "platform/text_area.h"
#include "util/cp932_lead.h"

namespace penmap::platform {

DefaultName split_default_name(std::string_view cp932_name, std::string_view separators) {
  std::size_t cut = std::string_view::npos;
  for (std::size_t i = 0; i < cp932_name.size(); ++i) {
    // A lead byte that ends the name has no partner to skip, so it is compared like a single byte.
    if (util::is_cp932_lead(static_cast<unsigned char>(cp932_name[i])) &&
        i + 1 < cp932_name.size()) {
      ++i;  // the second byte of a double-byte character is never a separator
    } else if (separators.find(cp932_name[i]) != std::string_view::npos) {
      cut = i;
    }
  }
  if (cut == std::string_view::npos) return {std::string(), std::string(cp932_name)};
  return {std::string(cp932_name.substr(0, cut + 1)), std::string(cp932_name.substr(cut + 1))};
}

ScreenRect kept_inside(const ScreenRect& frame, const ScreenRect& work) {
  if (frame.width > work.width || frame.height > work.height) {
    return {work.left, work.top, frame.width, frame.height};
  }
  // The size check above keeps each upper bound at or over its lower one, as std::clamp requires.
  // With a work area 1280 wide from 0, a frame 554 wide at 900 moves to 1280 - 554 = 726.
  return {std::clamp(frame.left, work.left, work.left + work.width - frame.width),
          std::clamp(frame.top, work.top, work.top + work.height - frame.height), frame.width,
          frame.height};
}

DesktopRuntime::DesktopRuntime(std::string program_name) : Runtime(std::move(program_name)) {
  if (const char* name = std::getenv("PENMAP_AUTOCLICK")) autoclick_ = name;
}

void DesktopRuntime::clicked(std::size_t index, bool double_click) {
  const ControlDescription& d = controls()[index].description;
  user_clicks(d.name, double_click);
  if (d.kind == ControlKind::kOption) show_option_states();
  woken_ = true;
}

void DesktopRuntime::wait_for_user() {
  refresh_text();
  about_to_wait();
  woken_ = false;
  // The benchmark's click: once, as soon as the form has started.
  if (!autoclick_.empty()) {
    // The name is emptied before the click, so later waits skip this; a name that matches no
    // control is dropped and the normal wait follows.
    const std::string name = std::exchange(autoclick_, std::string());
    if (const Control* control = find(name)) clicked(index_of(*control));
    if (woken_) return;
  }
  ++waits_;
  waiting_ = true;
  wait_for_input();
  waiting_ = false;
}

void DesktopRuntime::service_window() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_service_ < kServiceInterval) return;
  // Stamped before the repaint and the pump, so a call made from inside them within the interval
  // returns at once.
  last_service_ = now;
  refresh_text();
  pump();
}

std::optional<std::string> DesktopRuntime::accept_chosen_path(std::string_view title,
                                                              std::string_view path_utf8) {
  std::optional<std::string> bytes = utf8_to_cp932(path_utf8);
  // The program holds names in code page 932: a path it cannot hold could not be handed
  // to it, and one its files can never be opened by would be a choice that is not taken.
  std::string_view refusal;
  if (!bytes) {
    refusal = messages::kUnwritableNameText;
  } else {
    // The limit counts code page 932 bytes: 100 kanji are 200 here and fit, though their UTF-8
    // takes 300.
    switch (name_fault(*bytes)) {
      case NameFault::kNone:
        return std::move(*bytes);
      case NameFault::kTooLong:
        refusal = messages::kNameTooLongText;
        break;
      case NameFault::kWildcard:
        refusal = messages::kNameWildcardText;
        break;
    }
  }
  show_refused_path(title, refusal, path_utf8);
  return std::nullopt;
}

}  // namespace penmap::platform
