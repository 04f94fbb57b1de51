// The options, one row each. Adding an option is a row here, its field in
// Options and its use; the help text follows from the row, and the unit tests
// name what the manual page and the completions in dist/ then lack.
#include "platform/options/option_table.h"

#include <vector>

#include "platform/options/display_table.h"

namespace vimba {

namespace {

// A word of a word option, standing for an enumerator of the option's field.
template <typename Enum>
constexpr OptionWord Word(std::string_view word, Enum value, std::string_view help) {
  // The enumerator is kept as a plain int so that words of different enums share one OptionWord
  // type. The store of the row that lists the word casts the number back, so both must use the
  // same enum: a mismatch would still compile and silently select another value.
  return {word, static_cast<int>(value), help};
}

// The row of --terminal-graphics holds only a span over this array and does not own it, so the
// array needs static storage.
constexpr OptionWord kTerminalGraphics[] = {
    Word("auto", TerminalGraphics::Auto,
         "ask the terminal: the kitty graphics\n"
         "protocol, else sixel, else blocks (the\n"
         "default; blocks over tmux and screen)"),
    Word("kitty", TerminalGraphics::Kitty, "real pixels, kitty graphics protocol"),
    Word("sixel", TerminalGraphics::Sixel,
         "real pixels, sixel (xterm -ti vt340,\n"
         "foot, WezTerm, mlterm...)"),
    Word("blocks", TerminalGraphics::Blocks, "two dots per character cell, in colour"),
};

// Scaling::Auto has no word here. It is the field's default in Options, so it stays in force when
// --scaling is not given, and no word of this table brings it back once another has been stored.
constexpr OptionWord kScalings[] = {
    Word("integer", Scaling::Integer,
         "by the largest whole number that fits,\n"
         "black around it"),
    Word("sharp", Scaling::Sharp,
         "to the largest 4:3 area: nearest-\n"
         "neighbour to the next whole multiple,\n"
         "then down with linear filtering (the\n"
         "window opens at the largest 4:3 size)"),
};

// --display's words: each word of the display table once, in the table's
// order, with the help of its first row.
std::span<const OptionWord> DisplayWords() {
  // Built once and kept for the rest of the program, because the returned span, and the option row
  // that keeps it, point into this vector's storage. A temporary vector would leave them dangling,
  // and so would adding a word later if the vector had to grow.
  static const std::vector<OptionWord> words = [] {
    std::vector<OptionWord> out;
    // The rows are not tested with InThisBuild, so the words and their help are the same in every
    // build, including those that lack a back-end.
    for (const DisplayRow& row : DisplayTable()) {
      // A row without a word, such as the given window's, would otherwise become an empty choice
      // of --display. The stores of --root and --window-id select that display instead.
      if (row.word.empty()) continue;
      bool known = false;
      // The rows auto, window, window, terminal, none and the wordless one give four words: auto,
      // window, terminal, none. The second window row finds its word already in the list and adds
      // nothing.
      for (const OptionWord& w : out) known = known || w.word == row.word;
      // Dropping the later row of a word loses nothing as long as rows with the same word have the
      // same kind, as the two window rows do. The word stands for the kind, not for one particular
      // row.
      if (!known) out.push_back(Word(row.word, row.kind, row.help));
    }
    return out;
  }();
  return words;
}

// Made at the first use, after the display table's words.
std::span<const OptionRow> Rows() {
  // A static inside the function, not a constant like the word tables above, since DisplayWords()
  // has to run first to fill a span. The store lambdas capture nothing, which is what lets them
  // become the plain function pointers of OptionRow. Designated initialisers must keep the order
  // in which OptionRow declares its members.
  static const OptionRow rows[] = {
      {.name = "display",
       .kind = OptionKind::Word,
       .valueName = "KIND",
       .words = DisplayWords(),
       .help = "where to show the demo:",
       .store = [](Options& o,
                   const OptionValue& v) { o.display = static_cast<DisplayKind>(v.number); }},
      {.name = "terminal-graphics",
       .kind = OptionKind::Word,
       .valueName = "KIND",
       .words = kTerminalGraphics,
       .help = "how the terminal shows the picture:",
       .store =
           [](Options& o, const OptionValue& v) {
             // Undoes the cast made in Word: for "sixel" the number is the int of
             // TerminalGraphics::Sixel.
             o.terminalGraphics = static_cast<TerminalGraphics>(v.number);
           }},
      {.name = "fps",
       .kind = OptionKind::Number,
       .valueName = "N",
       .range = {0, 1000},
       .help = "frames per second of a shown display (default 60,\n"
               "the refresh of the 640 x 480 VGA mode); 0 runs as\n"
               "fast as the machine computes, as the original did",
       .store = [](Options& o, const OptionValue& v) { o.fps = static_cast<int>(v.number); }},
      {.name = "fullscreen",
       .kind = OptionKind::Flag,
       .help = "start the window in desktop fullscreen",
       .store = [](Options& o, const OptionValue&) { o.fullscreen = true; }},
      // The last of --scale and --geometry counts.
      {.name = "scale",
       .kind = OptionKind::Number,
       .valueName = "N",
       .range = {1, 16},
       .help = "open the window at N times 640 x 480 (1 to 16);\n"
               "without it, the largest that fits the desktop",
       .store =
           [](Options& o, const OptionValue& v) {
             // The row's range ends at 16, so a number within it fits an int.
             o.scale = static_cast<int>(v.number);
             // Zero means not chosen, so this drops the size of an earlier --geometry:
             // --geometry=800x600 --scale=2 leaves scale 2 and no size.
             o.width = o.height = 0;
           }},
      {.name = "geometry",
       .kind = OptionKind::Size,
       .valueName = "WxH",
       .range = {160, 16384},
       .heightRange = {120, 16384},
       .help = "open the window at W x H pixels (160x120 and up);\n"
               "both never larger than the desktop",
       .store =
           [](Options& o, const OptionValue& v) {
             // The two sides are stored together, so a size is never half chosen.
             o.width = v.width;
             o.height = v.height;
             // The counterpart of the reset in --scale: --scale=2 --geometry=800x600 leaves 800 x
             // 600 and scale 0.
             o.scale = 0;
           }},
      {.name = "scaling",
       .kind = OptionKind::Word,
       .valueName = "KIND",
       .words = kScalings,
       .help = "how the window, the screensaver and the terminal's\n"
               "real pixels scale the picture up (by default sharp\n"
               "where whole numbers fill less than 80 % of the\n"
               "height: fullscreen, a maximised or resized window, a\n"
               "screensaver, the terminal; integer elsewhere):",
       .store = [](Options& o,
                   const OptionValue& v) { o.scaling = static_cast<Scaling>(v.number); }},
      {.name = "seed",
       .kind = OptionKind::Number,
       .valueName = "N",
       .range = {0, 4294967295u},
       .help = "start the random source from N (0..4294967295)\n"
               "instead of the time of day, so that a run can be\n"
               "repeated; every display shows the seed of its run",
       .store = [](Options& o,
                   const OptionValue& v) { o.seed = static_cast<std::uint32_t>(v.number); }},
      {.name = "frames",
       .kind = OptionKind::Number,
       .valueName = "N",
       .range = {1, 2147483647u},
       .help = "end after frame N, as if q had been pressed",
       .store = [](Options& o, const OptionValue& v) { o.frames = v.number; }},
      {.name = "screenshot",
       .kind = OptionKind::File,
       .valueName = "FILE",
       .help = "when the animation ends, save the screen as an\n"
               "indexed PNG (the real colour indices and registers);\n"
               "FILE must end in .png",
       .store = [](Options& o, const OptionValue& v) { o.screenshot = std::string(v.text); }},
      {.name = "record",
       .kind = OptionKind::File,
       .valueName = "FILE",
       .help = "record every frame, as shown, into FILE:\n"
               "  .gif             an animated GIF, each frame with\n"
               "                   its own colour table; GIF delays\n"
               "                   are in hundredths of a second and\n"
               "                   at least 2, so a 60 fps run plays\n"
               "                   at 50 fps; about 18 MB per minute\n"
               "                   of demo\n"
               "  .mp4 .mkv .webm  a video made by ffmpeg (which must\n"
               "                   be installed), scaled up 2x so\n"
               "                   that single pixels stay sharp, at\n"
               "                   the run's --fps (60 when\n"
               "                   unpaced); an .mp4 is about 24 MB\n"
               "                   per minute\n"
               "the file is complete however the run ends, and an\n"
               "existing file is replaced only by a complete one",
       .store = [](Options& o, const OptionValue& v) { o.record = std::string(v.text); }},
      // A screensaver daemon's spellings: -root and -window-id ID. The last of
      // the two counts.
      {.name = "root",
       .alias = "-root",
       .kind = OptionKind::Flag,
       .help = "run as a screensaver (also -root): draw on the window\n"
               "named by XSCREENSAVER_WINDOW, else on the root\n"
               "window; no keys are read, and SIGTERM ends the run\n"
               "quietly with status 0, without the credits",
       .store =
           [](Options& o, const OptionValue&) {
             // This is the same field that --display stores into, so of --root and --display, too,
             // the one stored last decides.
             o.display = DisplayKind::GivenWindow;
             // Forgets the ID of an earlier --window-id. Zero can stand for "no ID given" because
             // that option's range starts at 1.
             o.windowId = 0;
           }},
      {.name = "window-id",
       .alias = "-window-id",
       .kind = OptionKind::WindowId,
       .valueName = "ID",
       .range = {1, 0xFFFFFFFFu},
       .help = "the same in the X window ID, decimal or 0x hex\n"
               "(also -window-id ID), as a screensaver's settings\n"
               "preview does",
       .store =
           [](Options& o, const OptionValue& v) {
             // An ID alone would not select the given window, so the option sets the display as
             // well.
             o.display = DisplayKind::GivenWindow;
             // The field is as wide as the number, so the whole range up to 0xFFFFFFFF is kept
             // without a narrowing cast.
             o.windowId = v.number;
           }},
      {.name = "install-screensaver",
       .kind = OptionKind::Flag,
       .help = "add vimba --root to the screensavers of\n"
               "~/.xscreensaver (made from XScreenSaver's system\n"
               "defaults when missing), so that XScreenSaver's\n"
               "settings list Vimba, and exit",
       .store = [](Options& o, const OptionValue&) { o.installScreensaver = true; }},
      {.name = "help",
       .alias = "-h",
       .kind = OptionKind::Help,
       .help = "display this help and exit"},
      {.name = "version",
       .kind = OptionKind::Version,
       .help = "output version information and exit"},
  };
  // The span stays valid after the return because the array is static.
  return rows;
}

}  // namespace

// The answer depends on the kind alone, not on valueName, which is only text for the help and the
// manual.
bool TakesValue(const OptionRow& row) {
  // There is no default label, so a compiler that checks switches over enums can point out a new
  // OptionKind that has not been placed in either group.
  switch (row.kind) {
    case OptionKind::Flag:
    case OptionKind::Help:
    case OptionKind::Version:
      return false;
    case OptionKind::Word:
    case OptionKind::Number:
    case OptionKind::Size:
    case OptionKind::WindowId:
    case OptionKind::File:
      break;
  }
  return true;
}

// The first call builds the table and the display words with it; later calls return a view of the
// same rows.
std::span<const OptionRow> OptionTable() {
  return Rows();
}

}  // namespace vimba
