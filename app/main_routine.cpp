/*
 * Carries out the program's start, then waits for events. run::start_settings is handed a
 * StartActs, whose callbacks work on the shared Program; the definition file and direction it
 * returns go into p.settings before the first wait.
 */
#include "app/program.h"

#include "errors/steps.h"
#include "run/start.h"
#include "text/new_file.h"

namespace penmap {
namespace {

// The start's acts, each at its step.
class StartActs final : public run::StartActs {
 public:
  explicit StartActs(Program& p) : p_(p) {}
  void step(int step) override { p_.rt.step(steps::start_program::kModule, step); }
  void write_default_file() override {
    write_default_definition_file(p_.settings.definition_file, p_.files);
  }
  void keep_default_file() override {
    text::remove_dead_new_files(p_.files.service(), p_.settings.definition_file);
  }
  void make_settings_file() override {
    const std::string& name = p_.settings.settings_file;
    // Opened for append and closed with nothing written, so a file already there keeps its
    // content.
    p_.files.write(name, text::WriteMode::kAppend, subject_of(FileRole::kSettings, name)).close();
  }
  void store_settings(const run::StartSettings&) override {
    penmap::store_settings(p_.settings, p_.files, p_.report.settings_left);
  }

 private:
  Program& p_;
};

}  // namespace

void start_program(Program& p) {
  StartActs acts(p);
  const run::StartSettings read = run::start_settings(p.files.service(), p.files, acts);
  p.settings.definition_file = read.definition_file;
  p.settings.direction = read.direction;

  // The loop has no exit of its own: only an exception or the process's end leaves it.
  for (;;) p.rt.wait_event();
}

}  // namespace penmap
