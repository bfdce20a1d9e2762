#include "app/line_end_refusal.h"

#include "conversion/line_ends.h"
#include "errors/error.h"

namespace penmap {
namespace {

constexpr std::string_view kDrawing = "kuv_temp.pt";
constexpr std::string_view kHeader = "kuv_temp.txt";

}  // namespace

void refuse_lost_line_ends(Program& p) {
  help::ErrorContext& context = p.error_context;
  LineEndScan drawing;
  context.working_on(help::FileRole::kDrawing, kDrawing);
  if (scan_file(p.fs, kDrawing, drawing) && drawing.lf_only()) {
    throw Error(err::kLineEnds);
  }
  LineEndScan header;
  context.working_on(help::FileRole::kHeader, kHeader);
  if (scan_file(p.fs, kHeader, header) && header.lf_in_first_line()) {
    throw Error(err::kLineEnds);
  }
}

}  // namespace penmap
