#include "platform/desktop_runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "messages/desktop.h"
#include "messages/runtime.h"
#include "platform/cp932.h"
#include "platform/file_service.h"

namespace penmap::platform {
namespace {

std::string cp932(std::string_view utf8) { return utf8_to_cp932(utf8).value(); }

// A desktop back end whose window is a log and whose user closes the form at each wait.
class FakeDesktop : public DesktopRuntime {
 public:
  FakeDesktop() : DesktopRuntime("penmap") {}

  std::vector<std::string> log;
  int pumps = 0;

  std::optional<std::string> accept(std::string_view path_utf8) {
    return accept_chosen_path("TITLE", path_utf8);
  }
  void click(std::size_t index, bool double_click = false) { clicked(index, double_click); }

 protected:
  void show_form(const FormDescription&) override {}
  void show_message(std::string_view, std::string_view) override {}
  std::optional<std::string> show_file_dialog(const FileDialogRequest&) override {
    return std::nullopt;
  }
  void show_error(const ErrorReport&) override {}
  void control_changed(const Control&, bool) override {}
  void close_form(int) override {}
  void refresh_text() override {}
  void pump() override { ++pumps; }
  void wait_for_input() override {
    log.push_back("wait");
    mark_closed();
  }
  void show_option_states() override { log.push_back("options shown"); }
  void show_refused_path(std::string_view title, std::string_view text,
                         std::string_view path_utf8) override {
    log.push_back("refused " + std::string(title) + "|" + std::string(text) + "|" +
                  std::string(path_utf8));
  }
};

FormDescription form_with(std::vector<ControlDescription> controls) {
  FormDescription form;
  form.name = "MAINFORM";
  form.controls = std::move(controls);
  form.events = {"MAINFORM_START", "RADIO1_ON", "BUTTON1_ON", "TEXT1_CLICK", "TEXT1_DBLCLICK"};
  return form;
}

const std::vector<ControlDescription> kControls = {
    {"RADIO1", ControlKind::kOption, "", 0, 0, 10, 10, true, true, false},
    {"BUTTON1", ControlKind::kButton, "", 0, 0, 10, 10, true, true, false},
    {"TEXT1", ControlKind::kLabel, "", 0, 0, 10, 10, false, false, true},
};

std::map<std::string, Handler> logging_handlers(std::vector<std::string>& ran) {
  std::map<std::string, Handler> handlers;
  for (const char* event :
       {"MAINFORM_START", "RADIO1_ON", "BUTTON1_ON", "TEXT1_CLICK", "TEXT1_DBLCLICK"}) {
    handlers[event] = [&ran, event] { ran.push_back(event); };
  }
  return handlers;
}

TEST(DefaultName, SplitsAfterTheLastSeparatorOutsideADoubleByteCharacter) {
  // 表 and ソ end with the byte of a backslash: they never split a name.
  struct Case {
    std::string name, separators, folder, file;
  };
  const Case cases[] = {
      {cp932("標準色太.def"), "\\/", "", cp932("標準色太.def")},
      {"C:\\cad\\a.def", "\\/", "C:\\cad\\", "a.def"},
      {"C:/cad/a.def", "\\/", "C:/cad/", "a.def"},
      {cp932("C:\\表\\ソ.def"), "\\/", cp932("C:\\表\\"), cp932("ソ.def")},
      {cp932("表ソ.def"), "\\/", "", cp932("表ソ.def")},
      {"/home/u/a\\b.def", "/", "/home/u/", "a\\b.def"},
      {"folder/", "/", "folder/", ""},
      {"", "/", "", ""},
  };
  for (const Case& c : cases) {
    const DefaultName split = split_default_name(c.name, c.separators);
    EXPECT_EQ(split.folder, c.folder) << cp932_to_display(c.name);
    EXPECT_EQ(split.file, c.file) << cp932_to_display(c.name);
  }
}

TEST(KeptInside, MovesTheLeastKeepingTheSizeAndTheTopLeftForTooLarge) {
  const ScreenRect work{0, 0, 1280, 984};  // a 1280 x 1024 screen less a task bar
  struct Case {
    ScreenRect frame, want;
  };
  const Case cases[] = {
      {{100, 100, 554, 360}, {100, 100, 554, 360}},  // inside: stays
      {{449, 499, 831, 540}, {449, 444, 831, 540}},  // the bottom edge off the screen
      {{900, 100, 554, 360}, {726, 100, 554, 360}},  // the right edge off
      {{-50, -20, 554, 360}, {0, 0, 554, 360}},      // above and left of the screen
      {{726, 624, 554, 360}, {726, 624, 554, 360}},  // touching the corner: inside
      {{300, 300, 1400, 360}, {0, 0, 1400, 360}},    // wider than the work area
      {{300, 300, 554, 1000}, {0, 0, 554, 1000}},    // higher
  };
  for (const Case& c : cases) {
    const ScreenRect got = kept_inside(c.frame, work);
    EXPECT_EQ(got, c.want) << c.frame.left << "," << c.frame.top << " " << got.left << ","
                           << got.top;
  }
  // A work area that does not start at the origin (a second monitor, a task bar on top).
  EXPECT_EQ(kept_inside({0, 0, 554, 360}, {1280, 40, 1024, 728}), (ScreenRect{1280, 40, 554, 360}));
}

TEST(ChosenPath, TakenWhenTheFilesCanBeOpenedByIt) {
  FakeDesktop rt;
  const std::string at_limit = "C:\\" + std::string(253, 'a') + ".def";  // 260 bytes
  ASSERT_EQ(at_limit.size(), kMaxNameBytes);
  EXPECT_EQ(rt.accept(at_limit), at_limit);
  EXPECT_EQ(rt.accept("C:\\図面\\標準色太.def"), cp932("C:\\図面\\標準色太.def"));
  EXPECT_TRUE(rt.log.empty());
}

TEST(ChosenPath, RefusedWithAMessageWhenTheFilesCouldNeverBeOpenedByIt) {
  // 154 Japanese characters: 308 bytes in code page 932, though Windows takes the path.
  std::string long_japanese = "C:\\";
  for (int i = 0; i < 154; ++i) long_japanese += "図";
  const std::string over_limit = "C:\\" + std::string(254, 'a') + ".def";  // 261 bytes
  struct Case {
    std::string path;
    std::string_view text;
  };
  const Case cases[] = {
      {"C:\\€.def", messages::kUnwritableNameText},
      {over_limit, messages::kNameTooLongText},
      {long_japanese + ".def", messages::kNameTooLongText},
      {"C:\\cad\\*.def", messages::kNameWildcardText},
      {"C:\\cad\\a?.def", messages::kNameWildcardText},
      {"\\\\?\\C:\\cad\\a.def", messages::kNameWildcardText},
  };
  for (const Case& c : cases) {
    FakeDesktop rt;
    EXPECT_EQ(rt.accept(c.path), std::nullopt) << c.path;
    ASSERT_EQ(rt.log.size(), 1u) << c.path;
    EXPECT_EQ(rt.log[0], "refused TITLE|" + std::string(c.text) + "|" + c.path);
  }
}

TEST(DesktopClick, GoesThroughTheRunTimesClickForEveryKind) {
  FakeDesktop rt;
  std::vector<std::string> ran;
  rt.create_form(form_with(kControls), logging_handlers(ran));
  rt.wait_event();  // the start event
  rt.click(0);
  EXPECT_EQ(rt.option_state("RADIO1"), 1);
  EXPECT_EQ(rt.log, std::vector<std::string>{"options shown"});
  rt.click(1);
  rt.click(2);
  rt.click(2, true);
  for (int i = 0; i < 4; ++i) rt.wait_event();
  EXPECT_EQ(ran, (std::vector<std::string>{"MAINFORM_START", "RADIO1_ON", "BUTTON1_ON",
                                           "TEXT1_CLICK", "TEXT1_DBLCLICK"}));
}

TEST(DesktopClick, TheAutoclickClicksOnceAfterTheStart) {
  // putenv keeps the strings it is given: on every system these live as long as the program.
  static char set[] = "PENMAP_AUTOCLICK=BUTTON1";
  static char unset[] = "PENMAP_AUTOCLICK=";
  putenv(set);
  FakeDesktop rt;
  putenv(unset);
  std::vector<std::string> ran;
  rt.create_form(form_with(kControls), logging_handlers(ran));
  rt.wait_event();  // the start event
  rt.wait_event();  // the wait is the autoclick's: no wait for the user
  EXPECT_EQ(ran, (std::vector<std::string>{"MAINFORM_START", "BUTTON1_ON"}));
  EXPECT_TRUE(rt.log.empty());
  EXPECT_THROW(rt.wait_event(), ProgramEnd);  // then the user, who closes the form
  EXPECT_EQ(rt.log, std::vector<std::string>{"wait"});
  EXPECT_EQ(ran.size(), 2u);
}

TEST(DesktopService, TheWindowIsServicedAtMostOncePerInterval) {
  FakeDesktop rt;
  rt.create_form(form_with(kControls), {});
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4 * 256; ++i) rt.step("MAIN", 1);  // four statement-boundary services
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (elapsed >= DesktopRuntime::kServiceInterval) GTEST_SKIP() << "the machine paused";
  EXPECT_EQ(rt.pumps, 1);
}

}  // namespace
}  // namespace penmap::platform
