#include "app/program.h"

#include "text/strings.h"

namespace penmap {
namespace {

constexpr const char* kModule = "MAIN";

// The default definition file, lines 1 to 18; line 19 names the file itself.
constexpr std::string_view kDefaultDefinition[] = {
    "!\x90" "F\x91\xce\x89\x9e" "Cad <------> Kurvan(\x91\xbe\x82\xb3\x91\xce\x89\x9e)\x95\xcf\x8a\xb7",  // !色対応Cad <------> Kurvan(太さ対応)変換
    "!  ! \x82\xcc\x8c\xe3\x82\xeb\x82\xcd\x83R\x83\x81\x83\x93\x83g\x82\xc5\x82\xb7",  // !  ! の後ろはコメントです
    "!   JW-Cad\x90" "F    Kurvan\x91\xbe\x82\xb3",  // !   JW-Cad色    Kurvan太さ
    "!\x95K\x97v\x82\xc8\x82\xcc\x82\xcd\x81" "A\x82\xb1\x82\xcc\x89\xba(\x81\xab)\x82\xa9\x82\xe7",  // !必要なのは、この下(↓)から
    "    7           1       !\x90\x85",  //     7           1       !水
    "    3           2       !\x8d\x95(\x94\x92\x83o\x83" "b\x83N\x82\xcc\x8e\x9e)",  //     3           2       !黒(白バックの時)
    "    2           3       !\x97\xce",  //     2           3       !緑
    "    1           4       !\x89\xa9",  //     1           4       !黄
    "    5           5       !\x8e\x87",  //     5           5       !紫
    "    6           6       !\x90\xc2",  //     6           6       !青
    "!\x82\xb1\x82\xcc\x8f\xe3(\x81\xaa)\x82\xdc\x82\xc5",  // !この上(↑)まで
    "!\x8ag\x92\xa3\x8eq\x82\xf0 def \x82\xc6\x82\xb5\x82\xc4\x95\xdb\x91\xb6\x82\xb5\x81" "A\x8e\xc0\x8ds\x8e\x9e\x8ew\x92\xe8\x82\xb7\x82\xe9",  // !拡張子を def として保存し、実行時指定する
    "!\x8e\x9f\x89\xf1\x8bN\x93\xae\x8e\x9e\x82\xcd\x81" "A\x91O\x89\xf1\x82\xcc\x90\xdd\x92\xe8\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x8ao\x82\xa6\x82\xc4\x82\xdc\x82\xb7",  // !次回起動時は、前回の設定ファイルを覚えてます
    "!JW(Auto)-CAD\x83\x86\x81[\x83U\x81[\x82\xcd",  // !JW(Auto)-CADユーザーは
    "!\x92i\x81X\x91\xbe\x82\xad\x82\xb7\x82\xe9\x82\xc2\x82\xe0\x82\xe8\x82\xc5\x8f\x91\x82\xad\x90l\x82\xc6",  // !段々太くするつもりで書く人と
    "!\x92i\x81X\x8d\xd7\x82\xad\x82\xb7\x82\xe9\x82\xc2\x82\xe0\x82\xe8\x82\xc5\x8f\x91\x82\xad\x90l\x82\xc6",  // !段々細くするつもりで書く人と
    "!\x91\xbc\x82\xcc\x90l\x82\xaa\x97\x98\x97p\x82\xc5\x82\xab\x82\xc9\x82\xad\x82\xa2\x82\xe6\x82\xa4\x82\xc9\x82\xb2\x82\xbf\x82\xe1\x82\xb2\x82\xbf\x82\xe1\x82\xc9\x8f\x91\x82\xad\x90\xab\x88\xab\x82\xaa\x82\xa2\x82\xdc\x82\xb7\x82\xa9\x82\xe7",  // !他の人が利用できにくいようにごちゃごちゃに書く性悪がいますから
    "!\x82\xa8\x82\xc2\x82\xab\x82\xa0\x82\xa2\x82\xcc\x82\xa0\x82\xe9\x8e\xed\x97\xde\x95\xaa\x82\xcc def \x83t\x83@\x83" "C\x83\x8b\x82\xf0\x83G\x83" "f\x83" "B\x83^\x81[\x82\xc5\x8f\x91\x82\xa2\x82\xc4\x95\xdb\x91\xb6\x82\xb5\x82\xc4\x82\xa8\x82\xab\x82\xdc\x82\xb5\x82\xe5\x82\xa4",  // !おつきあいのある種類分の def ファイルをエディターで書いて保存しておきましょう
};
constexpr std::string_view kLastLineHead = "!\x83t\x83@\x83" "C\x83\x8b\x96\xbc:";  // !ファイル名:
constexpr std::string_view kLastLineTail =
    " \x82\xcd\x81" "A\x8a\xf9\x92\xe8\x92l\x82\xc8\x82\xcc\x82\xc5\x81" "A\x83\x86\x81[\x83U\x81[\x90\xdd\x92\xe8\x95s\x89\xc2\x82\xc5\x82\xb7";  //  は、既定値なので、ユーザー設定不可です

}  // namespace

void store_settings(Program& p) {
  p.files.open(p.CFG_FILE, text::Mode::kOutput, 1);
  p.files.write_line(1, {text::Item{std::string_view{p.DEF_FILE}}});
  p.files.write_line(1, {text::Item{p.CONV_MODE}});
  p.files.close(1);
}

void MAIN(Program& p) {
  p.rt.step(kModule, 1);
  p.DEF_FILE = kDefaultDefFile;
  p.CFG_FILE = kSettingsFile;
  p.CONV_MODE = 1;

  // The default definition file is written at every start, whatever it held.
  p.rt.step(kModule, 2);
  p.files.open(p.DEF_FILE, text::Mode::kOutput, 1);
  for (std::string_view line : kDefaultDefinition) p.files.write_line(1, line);
  p.files.write_line(1, {kLastLineHead, std::string_view{p.DEF_FILE}, kLastLineTail});
  p.files.close(1);

  // Opening for append creates a missing settings file (as the single byte 0x1A).
  p.rt.step(kModule, 3);
  p.files.open(p.CFG_FILE, text::Mode::kAppend, 1);
  p.files.close(1);

  p.rt.step(kModule, 4);
  p.files.open(p.CFG_FILE, text::Mode::kInput, 1);
  p.rt.step(kModule, 5);
  if (p.files.at_end(1)) {
    p.files.close(1);
    p.files.open(p.CFG_FILE, text::Mode::kOutput, 1);
    p.files.write_line(1, {text::Item{std::string_view{p.DEF_FILE}}});
    p.files.write_line(1, {text::Item{p.CONV_MODE}});
  } else {
    p.DEF_FILE = p.files.read_line(1);
    if (!p.files.at_end(1)) {
      const std::string line = p.files.read_line(1);
      p.CONV_MODE = text::to_integer(text::numeric_value(line)) == 2 ? 2 : 1;
    }
  }
  p.rt.step(kModule, 6);
  p.files.close(1);

  for (;;) p.rt.wait_event();
}

}  // namespace penmap
